#pragma once
// The children of every commit of a loaded graph, found once per rewrite: looking them up in the
// graph's parent sets costs a pass over the whole history for every rewritten commit.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "karvo/commit_graph.hpp"

namespace karvo::rewrite {

using ChildIndex = std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;

// Parent hash -> the hashes of the commits whose parent set holds it.
ChildIndex index_children(const CommitMap& graph);

// The children of `hash` as `get_children` gives them; `CommitNotFound` carrying a child's hash
// when the graph lacks it.
Result<std::vector<Commit>> children_of(const CommitMap& graph, const ChildIndex& children, std::string_view hash);

}  // namespace karvo::rewrite
