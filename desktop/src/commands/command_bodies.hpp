#pragma once
// The work behind each command of the interface, one blocking method per command. The dispatcher
// has already decoded the arguments; a method answers the command's JSON value, or the failure
// text that the calling page receives. Methods are called on the dispatcher's worker threads
// (several at once, also for one folder) except `open`, `get_log_dir`, `cleanup_log_files` and
// `copy_dir`, which run on the shell's main thread and hold it until they return. An exception
// that escapes a method is answered as a failure text; it is no way to report an expected failure.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tembrivol::commands {

// A command's answer: a JSON value (null for none) or the failure text.
using CommandAnswer = std::expected<nlohmann::json, std::string>;

class CommandBodies {
public:
    virtual ~CommandBodies() = default;

    // Repository commands.
    virtual CommandAnswer initialize_repository(const std::string& directory,
                                                const std::optional<std::string>& name) = 0;
    virtual CommandAnswer open_repository(const std::string& directory) = 0;
    virtual CommandAnswer need_commit(const std::string& directory) = 0;
    virtual CommandAnswer commit(const std::string& directory, const std::string& message,
                                 const std::string& author) = 0;
    virtual CommandAnswer delete_commit(const std::string& directory, const std::string& commit_hash) = 0;
    virtual CommandAnswer edit_commit(const std::string& directory, const std::string& commit_hash,
                                      const std::string& new_message) = 0;
    virtual CommandAnswer switch_commit(const std::string& directory, const std::string& commit_hash) = 0;
    virtual CommandAnswer diff_commits(const std::string& directory, const std::string& source_commit,
                                       const std::string& target_commit) = 0;
    virtual CommandAnswer get_commits(const std::string& directory) = 0;
    virtual CommandAnswer get_active_commit(const std::string& directory) = 0;
    virtual CommandAnswer get_lock_status(const std::string& directory) = 0;
    virtual CommandAnswer get_commit_mark(const std::string& directory, const std::string& commit_hash) = 0;
    virtual CommandAnswer set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                          const std::string& mark) = 0;
    virtual CommandAnswer unset_commit_mark(const std::string& directory, const std::string& commit_hash) = 0;
    virtual CommandAnswer cleanup_lock_files(const std::string& directory) = 0;
    virtual CommandAnswer update_ignore(const std::vector<std::string>& directories,
                                        const std::vector<std::string>& file_types) = 0;

    // Project registry commands.
    virtual CommandAnswer get_projects() = 0;
    virtual CommandAnswer get_project(const std::string& id) = 0;
    virtual CommandAnswer get_project_covers_folder() = 0;
    virtual CommandAnswer delete_project(const std::string& id) = 0;
    virtual CommandAnswer rename_project(const std::string& id, const std::string& name) = 0;

    // Application folders, log settings and utilities. `window_label` names the calling window.
    virtual CommandAnswer get_log_level() = 0;
    virtual CommandAnswer set_log_level(const std::string& level) = 0;
    virtual CommandAnswer set_log_dir(const std::string& dir) = 0;
    virtual CommandAnswer example_command(const std::string& window_label) = 0;
    virtual CommandAnswer open(const std::string& path) = 0;
    virtual CommandAnswer get_log_dir() = 0;
    virtual CommandAnswer cleanup_log_files(std::uint64_t days) = 0;
    virtual CommandAnswer copy_dir(const std::string& source_path, const std::string& target_path) = 0;
};

}  // namespace tembrivol::commands
