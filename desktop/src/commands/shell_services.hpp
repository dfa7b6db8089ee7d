#pragma once
// What the command layer asks of the desktop shell. The mode and folder methods are called on the
// dispatcher's worker threads, so the shell hands the work to its own thread where windows need
// it, and returns when it is done.

#include <expected>
#include <optional>
#include <string>

namespace tembrivol::commands {

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // The window-mode changes; a failure is the outermost message of what went wrong.
    virtual std::expected<void, std::string> open_main_mode(const std::optional<std::string>& project_id,
                                                            const std::optional<std::string>& setup_args) = 0;
    virtual std::expected<void, std::string> open_mini_mode(bool expanded,
                                                            const std::optional<std::string>& project_id) = 0;

    // The folder that the foreground-folder watcher keeps ("" until it has found one).
    virtual std::expected<std::string, std::string> read_active_folder() = 0;

    // Asks for the developer tools of the window with this label; a failure is ignored.
    virtual void open_devtools(const std::string& window_label) = 0;

    // Ends the process at once with `exit_code`, without waiting for running commands and without
    // running static destructors under them (see end_process_now). Only a test double returns.
    virtual void end_process(int exit_code) = 0;
};

}  // namespace tembrivol::commands
