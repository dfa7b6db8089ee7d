#pragma once
// The application's command bodies: each command's work, done on the calling thread by the
// repository commands, the project registry, the log settings and the utilities.

#include "commands/command_bodies.hpp"

namespace tembrivol::commands {

class AppCommandBodies final : public CommandBodies {
public:
    CommandAnswer initialize_repository(const std::string& directory, const std::optional<std::string>& name) override;
    CommandAnswer open_repository(const std::string& directory) override;
    CommandAnswer need_commit(const std::string& directory) override;
    CommandAnswer commit(const std::string& directory, const std::string& message, const std::string& author) override;
    CommandAnswer delete_commit(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer edit_commit(const std::string& directory, const std::string& commit_hash,
                              const std::string& new_message) override;
    CommandAnswer switch_commit(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer diff_commits(const std::string& directory, const std::string& source_commit,
                               const std::string& target_commit) override;
    CommandAnswer get_commits(const std::string& directory) override;
    CommandAnswer get_active_commit(const std::string& directory) override;
    CommandAnswer get_lock_status(const std::string& directory) override;
    CommandAnswer get_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                  const std::string& mark) override;
    CommandAnswer unset_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer cleanup_lock_files(const std::string& directory) override;
    CommandAnswer update_ignore(const std::vector<std::string>& directories,
                                const std::vector<std::string>& file_types) override;

    CommandAnswer get_projects() override;
    CommandAnswer get_project(const std::string& id) override;
    CommandAnswer get_project_covers_folder() override;
    CommandAnswer delete_project(const std::string& id) override;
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
