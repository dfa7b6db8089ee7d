#include <algorithm>
#include <unordered_set>

#include "karvo/commit_graph.hpp"
#include "karvo/logging.hpp"
#include "karvo/text.hpp"

namespace karvo {

std::vector<Commit> list_commits(const CommitMap& map) {
    std::vector<Commit> listed;
    listed.reserve(map.commits.size());
    // The walk's order decides among commits with equal times: the last tip first, then down its
    // parents. Visited hashes point at the map's keys, which outlive the walk.
    std::vector<const Commit*> stack;
    stack.reserve(map.tips.size());
    for (const auto& tip : map.tips) stack.push_back(&tip);
    std::unordered_set<std::string_view> visited;
    visited.reserve(map.commits.size());
    while (!stack.empty()) {
        const Commit* commit = stack.back();
        stack.pop_back();
        if (!visited.insert(commit->hash).second) continue;
        listed.push_back(*commit);
        const auto parent_set = map.parents.find(commit->hash);
        if (parent_set == map.parents.end()) continue;
        for (const auto& parent : parent_set->second) {
            if (visited.contains(parent)) continue;
            const auto found = map.commits.find(parent);
            if (found != map.commits.end()) stack.push_back(&found->second);
        }
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Commit& a, const Commit& b) { return a.time > b.time; });
    return listed;
}

Result<std::vector<Commit>> get_commits(const Repository& repo) {
    auto map = load_commit_map(repo);
    if (!map) return fail(std::move(map.error()));
    return list_commits(*map);
}

Result<Commit> get_commit(const Repository& repo, std::string_view commit_id) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "get_commit", {{"commit_id", text::quoted(commit_id)}});
    auto map = load_commit_map(repo);
    if (!map) return fail(std::move(map.error()));
    return find_commit(*map, commit_id);
}

}  // namespace karvo
