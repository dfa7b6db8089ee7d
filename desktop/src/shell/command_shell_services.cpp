/*
 * Passes each request of the command layer on to the running application, adding no logic of its
 * own. It holds references only, so the application handle and the active folder must outlive it.
 */
#include "shell/command_shell_services.hpp"

#include "shell/window_modes.hpp"

namespace tembrivol::shell {

std::expected<void, std::string> CommandShellServices::open_main_mode(const std::optional<std::string>& project_id,
                                                                      const std::optional<std::string>& setup_args) {
    // The `shell::` is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return shell::open_main_mode(app_, project_id, setup_args);
}

std::expected<void, std::string> CommandShellServices::open_mini_mode(bool expanded,
                                                                      const std::optional<std::string>& project_id) {
    return shell::open_mini_mode(app_, expanded, project_id);
}

std::expected<std::string, std::string> CommandShellServices::read_active_folder() { return active_folder_.read(); }

void CommandShellServices::open_devtools(const std::string& window_label) {
    (void)app_.windows.open_devtools(window_label);
}

void CommandShellServices::end_process(int exit_code) { app_.process.end_process(exit_code); }

}  // namespace tembrivol::shell
