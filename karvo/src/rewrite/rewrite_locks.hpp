#pragma once
// A rewrite holds both lock files: "COMMIT", so that no commit builds on an object it removes, and
// "SWITCH", so that no switch records as active a commit it replaces.

#include "karvo/error.hpp"
#include "karvo/lock.hpp"
#include "karvo/repository.hpp"

namespace karvo::rewrite {

struct RewriteLocks {
    LockFile commit;
    LockFile switching;
};

// Takes "COMMIT", then "SWITCH"; the first that is held already fails it with
// `LockfileAlreadyExists` carrying that lock's path, and nothing stays taken.
Result<RewriteLocks> take_rewrite_locks(const Repository& repo);

}  // namespace karvo::rewrite
