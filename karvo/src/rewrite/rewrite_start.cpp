/*
 * Collects the state a rewrite works from. The locks come before the load, so the graph is read
 * while they are held, and an early return gives them up with the local `locks`.
 */
#include "rewrite/rewrite_start.hpp"

namespace karvo::rewrite {

Result<RewriteStart> start_rewrite(const Repository& repo, const std::string& commit_hash) {
    auto locks = take_rewrite_locks(repo);
    if (!locks) return pass_error(locks);
    auto graph = load_commit_map(repo);
    if (!graph) return pass_error(graph);
    // An unknown hash fails here, before the child index is built.
    auto commit = find_commit(*graph, commit_hash);
    if (!commit) return pass_error(commit);
    auto child_index = index_children(*graph);
    auto children = children_of(*graph, child_index, commit_hash);
    if (!children) return pass_error(children);
    return RewriteStart{std::move(*locks), std::move(*graph), std::move(*commit), std::move(child_index),
                        std::move(*children)};
}

}  // namespace karvo::rewrite
