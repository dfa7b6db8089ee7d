#pragma once
// The interface's commands on the repository of a project folder. Each opens the repository
// afresh, runs one library operation on the calling worker thread and answers its JSON value, or
// the display text of what went wrong (the log gets the diagnostic form). The folder text goes to
// the library exactly as the interface sent it.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// A file type that would split into several ignore rules.
inline constexpr const char* kFileTypeWithLineBreak = "file type contains a line break: ";

// Creates the repository when the folder has none, brings an older layout up to date (a failure is
// only logged) and registers the folder as a project; answers the project id. "App data directory
// not found" before the folder is touched when there is no application data folder.
TextResult<nlohmann::json> initialize_repository(const std::string& directory, const std::optional<std::string>& name);
// null when the folder has a repository. (Dot names are hidden on Linux already.)
TextResult<nlohmann::json> open_repository(const std::string& directory);
// [changed, {path: status}]
TextResult<nlohmann::json> need_commit(const std::string& directory);
// The new commit's id.
TextResult<nlohmann::json> commit(const std::string& directory, const std::string& message, const std::string& author);
TextResult<nlohmann::json> delete_commit(const std::string& directory, const std::string& commit_hash);
TextResult<nlohmann::json> edit_commit(const std::string& directory, const std::string& commit_hash,
                                       const std::string& new_message);
TextResult<nlohmann::json> switch_commit(const std::string& directory, const std::string& commit_hash);
// {path: [status, source meta, target meta]}, the source being the newer side.
TextResult<nlohmann::json> diff_commits(const std::string& directory, const std::string& source_commit,
                                        const std::string& target_commit);
// Every reachable commit, newest first.
TextResult<nlohmann::json> get_commits(const std::string& directory);
TextResult<nlohmann::json> get_active_commit(const std::string& directory);
TextResult<nlohmann::json> get_lock_status(const std::string& directory);
// The commit's mark, or null.
TextResult<nlohmann::json> get_commit_mark(const std::string& directory, const std::string& commit_hash);
TextResult<nlohmann::json> set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                           const std::string& mark);
TextResult<nlohmann::json> unset_commit_mark(const std::string& directory, const std::string& commit_hash);
TextResult<nlohmann::json> cleanup_lock_files(const std::string& directory);
// Gives each folder, in order, the default ignore rules plus "*" + each file type. Blank file types
// are skipped (their rule "*" would ignore every file); a file type holding a line break is refused
// before any folder is touched. A folder that fails does not stop the others: each one that can
// is written, and the command then fails with the failures, one line per folder, in the order given.
TextResult<nlohmann::json> update_ignore(const std::vector<std::string>& directories,
                                         const std::vector<std::string>& file_types);

}  // namespace tembrivol::commands
