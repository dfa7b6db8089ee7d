#include "rewrite/rewrite_locks.hpp"

namespace karvo::rewrite {

Result<RewriteLocks> take_rewrite_locks(const Repository& repo) {
    auto commit = acquire_lock(lock_path(repo, kCommitLock));
    if (!commit) return fail(std::move(commit.error()));
    auto switching = acquire_lock(lock_path(repo, kSwitchLock));
    if (!switching) return fail(std::move(switching.error()));
    return RewriteLocks{std::move(*commit), std::move(*switching)};
}

}  // namespace karvo::rewrite
