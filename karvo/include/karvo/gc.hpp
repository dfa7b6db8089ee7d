#pragma once
// Garbage collection: object files that no listed commit reaches go to the user's trash.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Moves every object file that no commit of the commit graph reaches (neither the commit itself
// nor a tree or file of its tree) to the user's trash, from where it can be restored. Empty object
// folders stay. Holds the "COMMIT" lock file while it runs, so it fails with
// `LockfileAlreadyExists` while a commit or a rewrite is under way. Moves nothing when the graph
// cannot be built (its error) or when a listed commit's tree cannot be read
// (`FailedToCollectGarbage`). `FailedToCollectGarbage` (logged) when the trash refuses a file, also
// where the file system has no trash: that file and the ones after it stay in the store.
Status garbage_collect(const Repository& repo);

}  // namespace karvo
