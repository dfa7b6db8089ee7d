#include <sys/stat.h>

#include <chrono>
#include <unordered_set>

#include "gc/collect.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/logging.hpp"
#include "karvo/marks.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/text.hpp"
#include "rewrite/commit_moves.hpp"
#include "rewrite/leaf_name.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

std::int64_t unix_seconds_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A deleted tip leaves its line ending at its parents: each gets a new local head, and the first
// becomes the head.
Status keep_parents_as_leaves(const Repository& repo, const Commit& tip, const std::vector<Reference>& references) {
    // Any reference's name counts, since the head file names a reference by name alone; so does a
    // file in the heads folder that could not be read as a reference.
    std::unordered_set<std::string> names;
    for (const auto& reference : references) names.insert(reference.name);
    const auto heads = paths::local_heads_dir(repo);
    const auto taken = [&](const std::string& name) {
        struct ::stat st{};
        return names.contains(name) || ::lstat((heads / name).c_str(), &st) == 0;
    };
    const auto seconds = unix_seconds_now();
    for (std::size_t i = 0; i < tip.parents.size(); ++i) {
        const std::string name = rewrite::unique_leaf_name(seconds, i, taken);
        names.insert(name);
        KARVO_DEBUG(kTarget, "head_ref: {}", name);
        if (auto created = update_reference(repo, RefType::LocalHead, name, tip.parents[i]); !created) return created;
        if (i == 0) {
            if (auto set = set_head(repo, name); !set) return set;
        }
    }
    return {};
}

Status delete_references_to(const Repository& repo, std::string_view hash) {
    for (const auto& reference : list_references(repo)) {
        if (reference.target != hash) continue;
        if (auto deleted = delete_reference(repo, reference); !deleted) return deleted;
    }
    return {};
}

}  // namespace

Status delete_commit(const Repository& repo, const std::string& commit_hash) {
    KARVO_SPAN(span, kTarget, "delete_commit", {{"commit_hash", text::quoted(commit_hash)}});
    KARVO_TRACE(kTarget, "delete_commits on {}", text::quoted(repo.workdir.native()));
    auto lock = acquire_lock(lock_path(repo, kCommitLock));
    if (!lock) return fail(std::move(lock.error()));

    auto graph = load_commit_map(repo);
    if (!graph) return fail(std::move(graph.error()));
    auto doomed = find_commit(*graph, commit_hash);
    if (!doomed) return fail(std::move(doomed.error()));
    const auto child_index = rewrite::index_children(*graph);
    auto children = rewrite::children_of(*graph, child_index, commit_hash);
    if (!children) return fail(std::move(children.error()));
    // Nothing is written until the whole rewrite is known to be possible.
    const auto references = list_references(repo);
    if (auto checked = rewrite::check_rewritable(*graph, child_index, references, commit_hash); !checked) {
        return checked;
    }

    std::unordered_set<std::string> new_hashes;
    if (children->empty()) {
        KARVO_DEBUG(kTarget, "no children, delete commit: {}", text::quoted(commit_hash));
        if (auto kept = keep_parents_as_leaves(repo, *doomed, references); !kept) return kept;
    } else {
        KARVO_DEBUG(kTarget, "children: {}", rewrite::commit_list(*children));
        for (const auto& child : *children) {
            auto table = rewrite::rebase_commits(*graph, child_index, child.hash, doomed->parents, repo);
            if (!table) return fail(std::move(table.error()));
            KARVO_DEBUG(kTarget, "{} changed to {} because of rebase, parents: {}", child.hash,
                        (*table)[child.hash], rewrite::hash_list(doomed->parents));
            for (auto& [old_hash, new_hash] : *table) new_hashes.insert(std::move(new_hash));
        }
        KARVO_TRACE(kTarget, "rebases done");
    }

    KARVO_TRACE(kTarget, "delete reference to commit: {}", text::quoted(commit_hash));
    if (auto deleted = delete_references_to(repo, commit_hash); !deleted) return deleted;
    KARVO_TRACE(kTarget, "deleted references");

    KARVO_TRACE(kTarget, "delete mark of commit: {}", text::quoted(commit_hash));
    if (get_commit_mark(repo, commit_hash)) {
        if (auto unset = unset_commit_mark(repo, commit_hash); !unset) return unset;
    }

    KARVO_TRACE(kTarget, "delete commit object: {}", text::quoted(commit_hash));
    // A rewritten child identical to the deleted commit is stored under the same id.
    if (!new_hashes.contains(commit_hash)) {
        if (auto removed = rewrite::remove_commit_object(repo, commit_hash); !removed) return removed;
    }
    KARVO_TRACE(kTarget, "deleted commit object");
    KARVO_INFO(kTarget, "deleted commit: {}", commit_hash);

    // Still under the lock: no commit can add objects that the collection would take for garbage.
    if (auto collected = gc::collect_unreachable(repo); !collected) {
        KARVO_ERROR(kTarget, "garbage collect failed: {}", collected.error().diagnostic());
    }
    return {};
}

}  // namespace karvo
