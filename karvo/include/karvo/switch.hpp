#pragma once
// Putting the work directory back to the state recorded in a commit.

#include <string>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Creates what the commit has and the work directory lacks, removes what the work directory has and
// the commit lacks, rewrites files whose content differs, then records the commit as active and
// rewrites the index. Left alone: ignored paths and everything inside an ignored folder (a folder
// holding them stays), and any path through a folder named ".karvo".
// Order and what a failure leaves:
// - `LockfileAlreadyExists` while "SWITCH" is held (another switch or a rewrite running, or one
//   killed): nothing is touched.
// - Every step is checked first; a symbolic link where the switch must write or remove (or on the
//   way there), a folder refusing changes, an immutable file or something left alone where a file
//   or folder must go fails it with `InsufficientPermissions` carrying that path, nothing touched.
// - Then the index entries of every path to change stop vouching for their ids, and only then is
//   the folder changed: removals, new folders, written files (each written beside its place under a
//   reserved temporary name and renamed over it).
// - A failure from here on is returned (`InsufficientPermissions` with the path when access was
//   refused, else `Io`); the active commit stays, and the status shows exactly what differs.
// - Last the active commit and the index are written.
Status switch_commit(const Repository& repo, const std::string& commit_hash);

}  // namespace karvo
