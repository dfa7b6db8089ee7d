/*
 * Acquires the two lock files one after the other; when the second fails, the first is given up as
 * `commit` goes out of scope.
 */
#include "rewrite/rewrite_locks.hpp"

namespace karvo::rewrite {

Result<RewriteLocks> take_rewrite_locks(const Repository& repo) {
    auto commit = acquire_lock(lock_path(repo, kCommitLock));
    if (!commit) return pass_error(commit);
    auto switching = acquire_lock(lock_path(repo, kSwitchLock));
    if (!switching) return pass_error(switching);
    return RewriteLocks{std::move(*commit), std::move(*switching)};
}

}  // namespace karvo::rewrite
