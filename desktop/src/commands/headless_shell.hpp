#pragma once
// The shell's services for a process without windows (the headless driver, tests): there is no
// window to change modes in, no foreground folder and no developer tools; ending the process is
// real.

#include "commands/shell_services.hpp"

namespace tembrivol::commands {

inline constexpr const char* kNoWindowSystem = "no window system";

class HeadlessShell final : public ShellServices {
public:
    // "no window system".
    std::expected<void, std::string> open_main_mode(const std::optional<std::string>& project_id,
                                                    const std::optional<std::string>& setup_args) override;
    std::expected<void, std::string> open_mini_mode(bool expanded,
                                                    const std::optional<std::string>& project_id) override;
    // "": no folder is being watched.
    std::expected<std::string, std::string> read_active_folder() override;
    void open_devtools(const std::string& window_label) override;
    [[noreturn]] void end_process(int exit_code) override;
};

}  // namespace tembrivol::commands
