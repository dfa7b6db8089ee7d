#pragma once
// What must hold before a rewrite writes anything, so that it never stops half way on a history it
// cannot finish.

#include <string_view>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/reference.hpp"
#include "rewrite/child_index.hpp"

namespace karvo::rewrite {

// Checks `start` and every commit below it:
// - a descendant with more than one parent would be reached, and rewritten, more than once:
//   `CommitHasMultipleParents` carrying its hash (logged at error level);
// - a remote reference cannot be moved, and one left on a rewritten or removed commit would point
//   at a commit whose ancestors are gone: `PermissionDeniedToTouchRemoteRef`;
// - `CommitNotFound` when the graph lacks `start` or a descendant.
Status check_rewritable(const CommitMap& graph, const ChildIndex& children, const std::vector<Reference>& references,
                        std::string_view start);

}  // namespace karvo::rewrite
