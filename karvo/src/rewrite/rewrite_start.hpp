#pragma once
// What rewording and deleting a commit both begin with, before either decides anything.

#include <string>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "rewrite/child_index.hpp"
#include "rewrite/rewrite_locks.hpp"

namespace karvo::rewrite {

struct RewriteStart {
    RewriteLocks locks;  // held until the rewrite ends
    CommitMap graph;     // the history as it was when the locks were taken
    Commit commit;       // the commit to rewrite
    ChildIndex child_index;
    std::vector<Commit> children;  // the commit's children
};

// Takes both rewrite locks, then loads the history and finds `commit_hash` and its children. Fails,
// with nothing written and no lock left taken, with `LockfileAlreadyExists` while either lock is
// held, the history's load error, or `CommitNotFound`.
Result<RewriteStart> start_rewrite(const Repository& repo, const std::string& commit_hash);

}  // namespace karvo::rewrite
