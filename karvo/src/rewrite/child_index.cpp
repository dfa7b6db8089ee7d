/*
 * Turns the graph's child-to-parents sets around into a parent-to-children map, and resolves one
 * entry of it to full commits, so a rewrite can go from a commit to its descendants.
 */
#include "rewrite/child_index.hpp"

namespace karvo::rewrite {

ChildIndex index_children(const CommitMap& graph) {
    ChildIndex index;
    index.reserve(graph.commits.size());
    for (const auto& [child, parent_set] : graph.parents) {
        for (const auto& parent : parent_set) index[parent].push_back(child);
    }
    return index;
}

Result<std::vector<Commit>> children_of(const CommitMap& graph, const ChildIndex& children, std::string_view hash) {
    std::vector<Commit> found;
    const auto listed = children.find(hash);
    // A commit without children has no entry, so this is an empty result, not an error.
    if (listed == children.end()) return found;
    found.reserve(listed->second.size());
    for (const auto& child : listed->second) {
        auto commit = find_commit(graph, child);
        if (!commit) return pass_error(commit);
        found.push_back(std::move(*commit));
    }
    return found;
}

}  // namespace karvo::rewrite
