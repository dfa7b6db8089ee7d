#include <algorithm>
#include <unordered_set>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/commit_graph.hpp"

namespace karvo {
namespace {

// Every commit of the map once, newest first, as pointers into the map (of the map's constness).
// The walk's order decides among commits with equal times: the last tip first, then down its
// parents. Visited hashes point at the commits' own hashes, which outlive the walk.
template <typename Map>
auto listing_order(Map& map) {
    using CommitPtr = decltype(&map.tips.front());
    std::vector<CommitPtr> order;
    order.reserve(map.commits.size());
    std::vector<CommitPtr> stack;
    stack.reserve(map.tips.size());
    for (auto& tip : map.tips) stack.push_back(&tip);
    std::unordered_set<std::string_view> visited;
    visited.reserve(map.commits.size());
    while (!stack.empty()) {
        CommitPtr commit = stack.back();
        stack.pop_back();
        if (!visited.insert(commit->hash).second) continue;
        order.push_back(commit);
        const auto parent_set = map.parents.find(commit->hash);
        if (parent_set == map.parents.end()) continue;
        for (const auto& parent : parent_set->second) {
            if (visited.contains(parent)) continue;
            auto found = map.commits.find(parent);
            if (found != map.commits.end()) stack.push_back(&found->second);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](CommitPtr a, CommitPtr b) { return a->time > b->time; });
    return order;
}

}  // namespace

std::vector<Commit> list_commits(const CommitMap& map) {
    std::vector<Commit> listed;
    const auto order = listing_order(map);
    listed.reserve(order.size());
    for (const Commit* commit : order) listed.push_back(*commit);
    return listed;
}

std::vector<Commit> list_commits(CommitMap&& map) {
    std::vector<Commit> listed;
    const auto order = listing_order(map);
    listed.reserve(order.size());
    // Each commit is listed once, so each can give up its fields.
    for (Commit* commit : order) listed.push_back(std::move(*commit));
    return listed;
}

Result<std::vector<Commit>> get_commits(const Repository& repo) {
    auto map = load_commit_map(repo);
    if (!map) return pass_error(map);
    return list_commits(std::move(*map));
}

Result<Commit> get_commit(const Repository& repo, std::string_view commit_id) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "get_commit", {{"commit_id", text::quoted(commit_id)}});
    auto map = load_readable_commit_map(repo);
    if (!map) return pass_error(map);
    return find_commit(*map, commit_id);
}

}  // namespace karvo
