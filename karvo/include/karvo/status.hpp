#pragma once
// The status check and commit creation: what changed since the active commit, and recording the
// work directory as a new commit.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "karvo/diff.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo {

struct WorkdirStatus {
    StatusMap status;  // the work directory (newer) against the active commit (older), ignored paths Unchanged
    TreeMap workdir;   // the scan it came from
    // The ".karvoignore" files found on the way, when the walk that made it found them all.
    std::optional<std::vector<std::filesystem::path>> rule_files;
};

// The scan compared with the active commit's tree; without an active commit every path but the work
// directory itself is `Added`.
Result<WorkdirStatus> workdir_status(const Repository& repo);

// workdir_status without its Unchanged paths (ignored ones included): all that need_commit and
// commit look at, without an entry per path of a clean tree. In the map, a folder whose content
// (below it too) is exactly its tree in the active commit may carry that tree's id, for
// write_changed_trees; every other folder has none, as in the scan.
Result<WorkdirStatus> workdir_changes(const Repository& repo);

// Whether the entry is shown to the user.
bool changed_file_filter(const TreePath& path, DiffStatus status);

struct Changes {
    bool changed = false;
    StatusMap shown;  // the entries kept by changed_file_filter
};

// Whether anything would be committed, and the entries to show.
Changes has_changes(const StatusMap& status);

// has_changes' flag alone: stops at the first change and copies no entry.
bool any_change(const StatusMap& status);

// (changed, shown entries); (false, empty) while a switch holds its lock.
Result<Changes> need_commit(const Repository& repo);

// The paths to hash: added or modified, and files in the scan `workdir` that the status was made
// from (whose look at each path followed links, as reading the file does). One that is gone or
// changed kind since then fails its read, which the commit answers for each path.
std::vector<TreePath> collect_changed_files(const StatusMap& status, const TreeMap& workdir);

// Records the work directory as a new commit under the "COMMIT" lock; returns its id as 64 hex digits.
// Written in this order: the blobs of changed files, the trees, the commit object, one flush of the
// object store, then the head reference, "KARVOHEAD", "KARVOACTCMT" and the index. An author text with
// a line feed is refused (`InvalidCommitObject`) before anything is written; a changed file that
// keeps changing while it is read fails the commit with `WorkdirIsDirty` after only object files
// were written.
Result<std::string> commit(const Repository& repo, const std::string& message, const std::string& author);
Result<std::string> create_commit(const Repository& repo, const std::string& message, const std::string& author);

}  // namespace karvo
