#pragma once
// What the command layer asks of the shell, answered by the running application: the window
// modes, the active folder, developer tools and the end of the process.

#include "commands/shell_services.hpp"
#include "shell/active_folder.hpp"
#include "shell/app_handle.hpp"

namespace tembrivol::shell {

class CommandShellServices final : public commands::ShellServices {
public:
    CommandShellServices(AppHandle& app, const ActiveFolder& active_folder)
        : app_(app), active_folder_(active_folder) {}

    std::expected<void, std::string> open_main_mode(const std::optional<std::string>& project_id,
                                                    const std::optional<std::string>& setup_args) override;
    std::expected<void, std::string> open_mini_mode(bool expanded,
                                                    const std::optional<std::string>& project_id) override;
    std::expected<std::string, std::string> read_active_folder() override;
    void open_devtools(const std::string& window_label) override;
    void end_process(int exit_code) override;

private:
    AppHandle& app_;
    const ActiveFolder& active_folder_;
};

}  // namespace tembrivol::shell
