/*
 * Forwards the log, example, open and copy commands to free functions in their own modules,
 * handing arguments and answers through unchanged.
 */
#include "commands/app_command_bodies.hpp"

#include "commands/example_command.hpp"
#include "commands/log_settings.hpp"
#include "commands/open_path.hpp"
#include "commands/utils/copy_dir.hpp"

namespace tembrivol::commands {

// The `commands::` qualifier selects the free function. Without it the name would find this member
// first, and the call would recurse without end.
CommandAnswer AppCommandBodies::get_log_level() { return commands::get_log_level(); }
CommandAnswer AppCommandBodies::set_log_level(const std::string& level) { return commands::set_log_level(level); }
CommandAnswer AppCommandBodies::set_log_dir(const std::string& dir) { return commands::set_log_dir(dir); }
CommandAnswer AppCommandBodies::example_command(const std::string& window_label) {
    return commands::example_command(window_label);
}
// The free function has a different name, so no qualifier is needed here.
CommandAnswer AppCommandBodies::open(const std::string& path) { return open_path(path); }
CommandAnswer AppCommandBodies::get_log_dir() { return commands::get_log_dir(); }
CommandAnswer AppCommandBodies::cleanup_log_files(std::uint64_t days) { return commands::cleanup_log_files(days); }
CommandAnswer AppCommandBodies::copy_dir(const std::string& source_path, const std::string& target_path) {
    return commands::copy_dir(source_path, target_path);
}

}  // namespace tembrivol::commands
