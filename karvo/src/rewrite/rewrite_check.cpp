/*
 * Walks down from `start` through the child index, one level at a time, collecting the commits it
 * reaches, then compares the remote references with that set. The walk ends at the first child
 * that is absent from the graph or has several parents, so references are looked at only once the
 * descendants have passed.
 */
#include "rewrite/rewrite_check.hpp"

#include <string>
#include <unordered_set>

#include "base/logging.hpp"
#include "base/text.hpp"

namespace karvo::rewrite {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::rebase";
}

Status check_rewritable(const CommitMap& graph, const ChildIndex& children, const std::vector<Reference>& references,
                        std::string_view start) {
    KARVO_TRY(find_commit(graph, start));
    // The set holds views into `start` and the strings of `children`, not copies.
    std::unordered_set<std::string_view> affected{start};
    // Breadth first, so that a direct child with several parents is the one reported.
    std::vector<std::string_view> level{start};
    while (!level.empty()) {
        std::vector<std::string_view> next;
        for (const auto hash : level) {
            const auto listed = children.find(hash);
            if (listed == children.end()) continue;
            for (const auto& child : listed->second) {
                const auto commit = graph.commits.find(child);
                if (commit == graph.commits.end()) return fail(ErrorCase::CommitNotFound, child);
                // Only children are tested, so `start` itself may have several parents.
                if (commit->second.parents.size() > 1) {
                    KARVO_ERROR(kTarget, "commit has multiple parents: {}", text::quoted(child));
                    return fail(ErrorCase::CommitHasMultipleParents, child);
                }
                // A commit already in the set is not queued again.
                if (affected.insert(child).second) next.push_back(child);
            }
        }
        level = std::move(next);
    }
    for (const auto& reference : references) {
        if (reference.ref_type == RefType::RemoteRef && affected.contains(reference.target)) {
            KARVO_ERROR(kTarget, "remote reference on a commit to rewrite: {}", diagnostic(reference));
            return fail(ErrorCase::PermissionDeniedToTouchRemoteRef);
        }
    }
    return {};
}

}  // namespace karvo::rewrite
