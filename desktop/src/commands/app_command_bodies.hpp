#pragma once
// The application's command bodies: each command's work, done on the calling thread. The
// repository commands are implemented in vcs/repository_commands.cpp, the project commands in
// project_commands.cpp; the log settings and utilities pass on to their own modules.

#include "commands/command_bodies.hpp"

namespace tembrivol::commands {

// A file type that would split into several ignore rules.
inline constexpr const char* kFileTypeWithLineBreak = "file type contains a line break: ";

class AppCommandBodies final : public CommandBodies {
public:
    // Repository commands. Each opens the repository afresh, runs one library operation on the
    // calling worker thread and answers its JSON value, or the display text of what went wrong (the
    // log gets the diagnostic form). The folder text goes to the library exactly as the interface
    // sent it.

    // Creates the repository when the folder has none, brings an older layout up to date (a failure
    // is only logged) and registers the folder as a project; answers the project id. "App data
    // directory not found" before the folder is touched when there is no application data folder.
    CommandAnswer initialize_repository(const std::string& directory, const std::optional<std::string>& name) override;
    // null when the folder has a repository. (Dot names are hidden on Linux already.)
    CommandAnswer open_repository(const std::string& directory) override;
    // [changed, {path: status}]
    CommandAnswer need_commit(const std::string& directory) override;
    // The new commit's id.
    CommandAnswer commit(const std::string& directory, const std::string& message, const std::string& author) override;
    CommandAnswer delete_commit(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer edit_commit(const std::string& directory, const std::string& commit_hash,
                              const std::string& new_message) override;
    CommandAnswer switch_commit(const std::string& directory, const std::string& commit_hash) override;
    // {path: [status, source meta, target meta]}, the source being the newer side.
    CommandAnswer diff_commits(const std::string& directory, const std::string& source_commit,
                               const std::string& target_commit) override;
    // Every reachable commit, newest first.
    CommandAnswer get_commits(const std::string& directory) override;
    CommandAnswer get_active_commit(const std::string& directory) override;
    CommandAnswer get_lock_status(const std::string& directory) override;
    // The commit's mark, or null.
    CommandAnswer get_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                  const std::string& mark) override;
    CommandAnswer unset_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer cleanup_lock_files(const std::string& directory) override;
    // Gives each folder, in order, the default ignore rules plus "*" + each file type. Blank file
    // types are skipped (their rule "*" would ignore every file); a file type holding a line break is
    // refused before any folder is touched. A folder that fails does not stop the others: each one
    // that can is written, and the command then fails with the failures, one line per folder, in the
    // order given.
    CommandAnswer update_ignore(const std::vector<std::string>& directories,
                                const std::vector<std::string>& file_types) override;

    // Project commands. Each resolves the application data folder first ("App data directory not
    // found" without one) and answers JSON or the registry's failure text.

    // An array of the readable projects in the order the registry folder lists them; the records
    // left out are logged (this command installs the logging set-up for its run).
    CommandAnswer get_projects() override;
    // One project object.
    CommandAnswer get_project(const std::string& id) override;
    // The covers folder's path as a string.
    CommandAnswer get_project_covers_folder() override;
    // null.
    CommandAnswer delete_project(const std::string& id) override;
    // The id exactly as passed.
    CommandAnswer rename_project(const std::string& id, const std::string& name) override;

    CommandAnswer get_log_level() override;
    CommandAnswer set_log_level(const std::string& level) override;
    CommandAnswer set_log_dir(const std::string& dir) override;
    CommandAnswer example_command(const std::string& window_label) override;
    CommandAnswer open(const std::string& path) override;
    CommandAnswer get_log_dir() override;
    CommandAnswer cleanup_log_files(std::uint64_t days) override;
    CommandAnswer copy_dir(const std::string& source_path, const std::string& target_path) override;
};

}  // namespace tembrivol::commands
