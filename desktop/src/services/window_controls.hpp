#pragma once
// Window operations that only the pages ask for, beside the shell's WindowHost. Like WindowHost,
// every method may be called from any thread, and a label that names no window is an error.
//
// A window also reports to its own page: "tembrivol://close-requested" (null) for a close request
// while the request is intercepted (the window stays), and "tembrivol://focus-lost" (null) when it
// loses the keyboard focus.

#include <string>
#include <vector>

#include "shell/shell_result.hpp"

namespace tembrivol::services {

inline constexpr const char* kCloseRequestedEvent = "tembrivol://close-requested";
inline constexpr const char* kFocusLostEvent = "tembrivol://focus-lost";

class WindowControls {
public:
    virtual ~WindowControls() = default;
    virtual std::vector<std::string> labels() = 0;
    virtual shell::ShellResult<void> minimize(const std::string& label) = 0;
    virtual shell::ShellResult<bool> is_maximized(const std::string& label) = 0;
    virtual shell::ShellResult<void> maximize(const std::string& label) = 0;
    virtual shell::ShellResult<void> unmaximize(const std::string& label) = 0;
    virtual shell::ShellResult<void> set_always_on_top(const std::string& label, bool on_top) = 0;
    // Hands the window to the window manager to be moved with the pointer while the button is
    // still down. Two such requests within the desktop's double-click time and distance are a
    // double click on the title bar: a resizable window is maximised or restored instead.
    virtual shell::ShellResult<void> start_dragging(const std::string& label) = 0;
    virtual shell::ShellResult<void> set_close_intercepted(const std::string& label, bool intercepted) = 0;
};

}  // namespace tembrivol::services
