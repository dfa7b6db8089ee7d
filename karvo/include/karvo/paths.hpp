#pragma once
// Every path inside the metadata folder is made here: the work directory as the caller gave it,
// joined with fixed names. Pure functions; nothing touches the disk.

#include <filesystem>
#include <string_view>

#include "karvo/repository.hpp"

namespace karvo::paths {

inline constexpr std::string_view kMetadataDir = ".karvo";

// Names of the work directory that belong to no user: the scan never reports them and no commit
// records them. A restored file is written under this prefix beside its target and renamed over it,
// so a killed switch leaves a file that the lock clean-up can recognise and remove.
inline constexpr std::string_view kWorkdirTempPrefix = ".karvo-part-";
// Whether a name in the work directory is a restore's temporary file.
bool is_workdir_temp_name(std::string_view name);
// Whether a walk of the work directory passes over a listed name: "." and "..", at the top the
// metadata folder and the application's own folder (".tembrivol"), and a restore's temporary files.
bool is_unlisted_workdir_name(std::string_view name, bool top);
// Whether a name is one that a switch never writes into the work directory: the metadata folder's
// (at the top it is this repository's own, deeper down a nested project's).
bool is_metadata_name(std::string_view name);

// The kind folders of "refs": the folder a reference lies in is its kind.
inline constexpr std::string_view kLocalHeadsFolder = "heads";
inline constexpr std::string_view kRemotesFolder = "remotes";
inline constexpr std::string_view kTagsFolder = "tags";

// The lock files' names: "COMMIT" is held by a commit, "SWITCH" by a switch, both by a rewrite.
inline constexpr std::string_view kCommitLockName = "COMMIT";
inline constexpr std::string_view kSwitchLockName = "SWITCH";

// The prefix of the temporary files that crash-safe writes of metadata and objects leave while
// they write; "<prefix><pid>-<counter>" names the writing process.
inline constexpr std::string_view kMetadataTempPrefix = ".tmp-";

// workdir/.karvo
std::filesystem::path metadata_dir(const std::filesystem::path& workdir);
inline std::filesystem::path metadata_dir(const Repository& repo) { return metadata_dir(repo.workdir); }
// .karvo/objects: object files in two-character subfolders.
std::filesystem::path objects_dir(const Repository& repo);
// .karvo/refs: references in "heads", "remotes" and "tags".
std::filesystem::path refs_dir(const Repository& repo);
// .karvo/refs/heads: the local heads, one file per name.
std::filesystem::path local_heads_dir(const Repository& repo);
// .karvo/refs/tags: the tags, one file per name.
std::filesystem::path tags_dir(const Repository& repo);
// .karvo/<name>.lock: the lock file called `name`.
std::filesystem::path lock_file_path(const Repository& repo, std::string_view name);
// .karvo/KARVOIGNORE: the repository's own ignore rules.
std::filesystem::path ignore_file_path(const Repository& repo);
// .karvo/KARVOINDEX: the JSON index of the work directory.
std::filesystem::path index_path(const Repository& repo);
// .karvo/KARVOINDEX-WITHDRAWN: the paths the index no longer vouches for while a switch runs.
std::filesystem::path index_withdrawals_path(const Repository& repo);
// .karvo/index: the legacy binary index, read only.
std::filesystem::path legacy_index_path(const Repository& repo);
// .karvo/KARVOHEAD: the name of the head reference.
std::filesystem::path head_path(const Repository& repo);
// .karvo/HEAD: the legacy head file, read only.
std::filesystem::path legacy_head_path(const Repository& repo);
// .karvo/KARVOACTCMT: the active commit's id.
std::filesystem::path active_commit_path(const Repository& repo);
// .karvo/marks: one JSON file per colour mark.
std::filesystem::path marks_dir(const Repository& repo);
// .karvo/marks/commits: one file per marked commit, named by the commit hash, holding the mark's name.
std::filesystem::path mark_commits_dir(const Repository& repo);
// marks_dir/<name>.json: the definition of one mark. `name` must be a plain file name.
std::filesystem::path mark_file_path(const std::filesystem::path& marks_dir, std::string_view name);
// .karvo/marks/commits/<commit_hash>. `commit_hash` must be a plain file name.
std::filesystem::path commit_mark_path(const Repository& repo, std::string_view commit_hash);
// .karvo/REWRITE: the journal of a rewrite's last step while it is carried out.
std::filesystem::path rewrite_journal_path(const Repository& repo);
// .karvo/MODIFIED_FLAG: its modification time is the project's last change.
std::filesystem::path modified_flag_path(const Repository& repo);
// Where crash-safe writes of metadata files keep their temporary files: the metadata folder itself,
// which no walk of the format reads (never "refs", never an object subfolder).
std::filesystem::path metadata_temp_dir(const Repository& repo);

// Whether a text taken from outside (a commit hash, a mark name) can be joined to a folder as one
// file name without leaving it: not empty, not "." or "..", and without "/" or NUL.
bool is_plain_file_name(std::string_view name);

}  // namespace karvo::paths
