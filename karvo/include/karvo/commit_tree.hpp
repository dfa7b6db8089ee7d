#pragma once
// The folder tree a commit recorded.

#include <string_view>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo {

// The commit's tree, keyed by the work directory exactly as the repository holds it. The commit is
// looked up in the commit graph (`get_commit`), so one that no reference reaches is `CommitNotFound`
// even when its object is stored; errors of reading the trees are returned as they are.
Result<TreeMap> read_commit_tree(const Repository& repo, std::string_view commit_id);

}  // namespace karvo
