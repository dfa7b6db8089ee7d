#pragma once
// The rebase over a graph whose children are already indexed, for rewrites that run several.

#include <string>
#include <unordered_map>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "rewrite/child_index.hpp"

namespace karvo::rewrite {

// Old hash -> the hash of the commit that replaced it.
using RewriteTable = std::unordered_map<std::string, std::string>;

// Writes a copy of `commit_hash` onto `new_parents` and of each of its descendants onto the copies
// of its parents, and nothing else: moving references, marks and the active commit and removing
// the replaced objects is the journal's step (rewrite_journal.hpp), so a kill before it leaves the
// history as it was. Checked before anything is written (see check_rewritable). The caller holds
// the "COMMIT" and "SWITCH" lock files.
Result<RewriteTable> rebase_commits(const CommitMap& graph, const ChildIndex& children, const std::string& commit_hash,
                                    const std::vector<std::string>& new_parents, const Repository& repo);

}  // namespace karvo::rewrite
