#include "commands/app_command_bodies.hpp"

#include "commands/example_command.hpp"
#include "commands/log_settings.hpp"
#include "commands/open_path.hpp"
#include "commands/project_commands.hpp"
#include "commands/utils/copy_dir.hpp"
#include "commands/vcs/repository_commands.hpp"

namespace tembrivol::commands {

CommandAnswer AppCommandBodies::initialize_repository(const std::string& directory,
                                                      const std::optional<std::string>& name) {
    return commands::initialize_repository(directory, name);
}
CommandAnswer AppCommandBodies::open_repository(const std::string& directory) {
    return commands::open_repository(directory);
}
CommandAnswer AppCommandBodies::need_commit(const std::string& directory) { return commands::need_commit(directory); }
CommandAnswer AppCommandBodies::commit(const std::string& directory, const std::string& message,
                                       const std::string& author) {
    return commands::commit(directory, message, author);
}
CommandAnswer AppCommandBodies::delete_commit(const std::string& directory, const std::string& commit_hash) {
    return commands::delete_commit(directory, commit_hash);
}
CommandAnswer AppCommandBodies::edit_commit(const std::string& directory, const std::string& commit_hash,
                                            const std::string& new_message) {
    return commands::edit_commit(directory, commit_hash, new_message);
}
CommandAnswer AppCommandBodies::switch_commit(const std::string& directory, const std::string& commit_hash) {
    return commands::switch_commit(directory, commit_hash);
}
CommandAnswer AppCommandBodies::diff_commits(const std::string& directory, const std::string& source_commit,
                                             const std::string& target_commit) {
    return commands::diff_commits(directory, source_commit, target_commit);
}
CommandAnswer AppCommandBodies::get_commits(const std::string& directory) { return commands::get_commits(directory); }
CommandAnswer AppCommandBodies::get_active_commit(const std::string& directory) {
    return commands::get_active_commit(directory);
}
CommandAnswer AppCommandBodies::get_lock_status(const std::string& directory) {
    return commands::get_lock_status(directory);
}
CommandAnswer AppCommandBodies::get_commit_mark(const std::string& directory, const std::string& commit_hash) {
    return commands::get_commit_mark(directory, commit_hash);
}
CommandAnswer AppCommandBodies::set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                                const std::string& mark) {
    return commands::set_commit_mark(directory, commit_hash, mark);
}
CommandAnswer AppCommandBodies::unset_commit_mark(const std::string& directory, const std::string& commit_hash) {
    return commands::unset_commit_mark(directory, commit_hash);
}
CommandAnswer AppCommandBodies::cleanup_lock_files(const std::string& directory) {
    return commands::cleanup_lock_files(directory);
}
CommandAnswer AppCommandBodies::update_ignore(const std::vector<std::string>& directories,
                                              const std::vector<std::string>& file_types) {
    return commands::update_ignore(directories, file_types);
}

CommandAnswer AppCommandBodies::get_projects() { return commands::get_projects(); }
CommandAnswer AppCommandBodies::get_project(const std::string& id) { return commands::get_project(id); }
CommandAnswer AppCommandBodies::get_project_covers_folder() { return commands::get_project_covers_folder(); }
CommandAnswer AppCommandBodies::delete_project(const std::string& id) { return commands::delete_project(id); }
CommandAnswer AppCommandBodies::rename_project(const std::string& id, const std::string& name) {
    return commands::rename_project(id, name);
}

CommandAnswer AppCommandBodies::get_log_level() { return commands::get_log_level(); }
CommandAnswer AppCommandBodies::set_log_level(const std::string& level) { return commands::set_log_level(level); }
CommandAnswer AppCommandBodies::set_log_dir(const std::string& dir) { return commands::set_log_dir(dir); }
CommandAnswer AppCommandBodies::example_command(const std::string& window_label) {
    return commands::example_command(window_label);
}
CommandAnswer AppCommandBodies::open(const std::string& path) { return open_path(path); }
CommandAnswer AppCommandBodies::get_log_dir() { return commands::get_log_dir(); }
CommandAnswer AppCommandBodies::cleanup_log_files(std::uint64_t days) { return commands::cleanup_log_files(days); }
CommandAnswer AppCommandBodies::copy_dir(const std::string& source_path, const std::string& target_path) {
    return commands::copy_dir(source_path, target_path);
}

}  // namespace tembrivol::commands
