#pragma once
// Windows by label, each showing one route of the embedded interface in a webview, and the events
// that native code sends to their pages.
//
// Every method may be called from any thread: an implementation carries the work out on its own
// user-interface thread (directly when the caller is already there) and hands the answer back.
// A label that names no window is answered with an error, except by has_window.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// How a window is built. Sizes are inner sizes in logical pixels.
struct WindowSettings {
    std::string label;
    // A path inside the embedded interface: "/", "/entry", "/project/<id>"...
    std::string route = "/";
    std::string title;
    WindowSize size;
    std::optional<WindowSize> min_size;
    bool resizable = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool visible = true;
    // Whether showing the window (its mapping) gives it the keyboard focus.
    bool focus_on_show = true;
    // A close request of the window manager hides the window instead of destroying it.
    bool hide_on_close = false;
    // Scripts that run at every document load of this window, before the page's own scripts.
    std::vector<std::string> startup_scripts;
};

class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual bool has_window(const std::string& label) = 0;
    // Fails when a window with this label exists already.
    virtual commands::TextResult<void> create_window(const WindowSettings& settings) = 0;
    // Destroys the window (its page ends; answers still due to it are dropped).
    virtual commands::TextResult<void> close(const std::string& label) = 0;

    virtual commands::TextResult<bool> is_minimized(const std::string& label) = 0;
    virtual commands::TextResult<void> unminimize(const std::string& label) = 0;
    virtual commands::TextResult<bool> is_visible(const std::string& label) = 0;
    virtual commands::TextResult<void> show(const std::string& label) = 0;
    virtual commands::TextResult<void> hide(const std::string& label) = 0;
    virtual commands::TextResult<void> set_focus(const std::string& label) = 0;
    virtual commands::TextResult<void> set_inner_size(const std::string& label, WindowSize size) = 0;
    // Puts the window's outer frame flush with the right edge of its current monitor, vertically
    // centred on that monitor.
    virtual commands::TextResult<void> place_at_right_centre(const std::string& label) = 0;

    // Hands the event to the page of one window, or of every window. The name and the payload
    // reach the page as JSON; whether the page listens is the page's business.
    virtual commands::TextResult<void> emit_to(const std::string& label, const std::string& event,
                                               const nlohmann::json& payload) = 0;
    virtual commands::TextResult<void> emit_all(const std::string& event, const nlohmann::json& payload) = 0;

    virtual commands::TextResult<void> open_devtools(const std::string& label) = 0;
};

}  // namespace tembrivol::shell
