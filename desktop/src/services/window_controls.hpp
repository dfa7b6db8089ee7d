#pragma once
// Window operations that only the pages ask for, beside the shell's WindowHost. Like WindowHost,
// every method may be called from any thread, and a label that names no window is an error.
//
// A window also reports to its own page: "tembrivol://close-requested" (null) for a close request
// while the request is intercepted (the window stays), and "tembrivol://focus-lost" (null) when it
// loses the keyboard focus.

#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

inline constexpr const char* kCloseRequestedEvent = "tembrivol://close-requested";
inline constexpr const char* kFocusLostEvent = "tembrivol://focus-lost";

// Where a window's outer frame lies on the screen, in logical pixels.
struct WindowPosition {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPosition&) const = default;
};

// A rectangle of a window's inner area, in logical pixels from its top left corner.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

class WindowControls {
public:
    virtual ~WindowControls() = default;
    virtual std::vector<std::string> labels() = 0;
    virtual commands::TextResult<void> minimize(const std::string& label) = 0;
    virtual commands::TextResult<bool> is_maximized(const std::string& label) = 0;
    virtual commands::TextResult<void> maximize(const std::string& label) = 0;
    virtual commands::TextResult<void> unmaximize(const std::string& label) = 0;
    virtual commands::TextResult<void> set_always_on_top(const std::string& label, bool on_top) = 0;
    // Hands the window to the window manager to be moved with the pointer while the button is
    // still down. Two such requests within the desktop's double-click time and distance are a
    // double click on the title bar: a resizable window is maximised or restored instead.
    virtual commands::TextResult<void> start_dragging(const std::string& label) = 0;
    virtual commands::TextResult<void> set_close_intercepted(const std::string& label, bool intercepted) = 0;
    virtual commands::TextResult<WindowPosition> outer_position(const std::string& label) = 0;
    // The parts of a transparent window that its page draws: pointer input outside them reaches
    // whatever lies below the window, and where the screen cannot blend (no compositing manager)
    // the rest of the window is not shown at all instead of as black. An empty list draws
    // nothing. Replaces the previous region.
    virtual commands::TextResult<void> set_drawn_region(const std::string& label,
                                                        const std::vector<WindowRect>& rects) = 0;
};

}  // namespace tembrivol::services
