#include <unordered_set>

#include "karvo/lock.hpp"
#include "karvo/logging.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/text.hpp"
#include "rewrite/commit_moves.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

std::vector<Reference> references_to(const Repository& repo, std::string_view hash) {
    std::vector<Reference> found;
    for (auto& reference : list_references(repo)) {
        if (reference.target == hash) found.push_back(std::move(reference));
    }
    return found;
}

}  // namespace

Status edit_commit(const Repository& repo, const std::string& commit_hash, const std::string& new_message) {
    KARVO_SPAN(span, kTarget, "edit_commit",
               {{"commit_hash", text::quoted(commit_hash)}, {"new_message", text::quoted(new_message)}});
    KARVO_TRACE(kTarget, "edit_commit on {}", text::quoted(repo.workdir.native()));
    auto lock = acquire_lock(lock_path(repo, kCommitLock));
    if (!lock) return fail(std::move(lock.error()));

    auto graph = load_commit_map(repo);
    if (!graph) return fail(std::move(graph.error()));
    auto old = find_commit(*graph, commit_hash);
    if (!old) return fail(std::move(old.error()));
    if (old->message == new_message) {
        KARVO_DEBUG(kTarget, "new message is same as old message, do nothing");
        return {};
    }
    const auto child_index = rewrite::index_children(*graph);
    auto children = rewrite::children_of(*graph, child_index, commit_hash);
    if (!children) return fail(std::move(children.error()));
    // Nothing is written until the whole rewrite is known to be possible.
    if (auto checked = rewrite::check_rewritable(*graph, child_index, list_references(repo), commit_hash); !checked) {
        return checked;
    }

    auto edited = Commit::hash_object(old->tree, old->parents, old->time, old->author, new_message,
                                      paths::objects_dir(repo), true);
    if (!edited) return fail(std::move(edited.error()));
    // A message that differs from the stored one only by the line feed the writer adds gives the very
    // same commit text, already stored: the commit stays what it is.
    if (edited->hash == commit_hash) {
        KARVO_DEBUG(kTarget, "new message gives the same commit, do nothing");
        return {};
    }
    const std::string& new_hash = edited->hash;
    KARVO_DEBUG(kTarget, "new commit: {}", new_hash);

    std::unordered_set<std::string> new_hashes{new_hash};
    if (children->empty()) {
        KARVO_DEBUG(kTarget, "no children, edit commit: {}", text::quoted(commit_hash));
    } else {
        KARVO_DEBUG(kTarget, "children: {}", rewrite::commit_list(*children));
        for (const auto& child : *children) {
            auto table = rewrite::rebase_commits(*graph, child_index, child.hash, {new_hash}, repo);
            if (!table) return fail(std::move(table.error()));
            KARVO_DEBUG(kTarget, "{} changed to {} because of rebase, new parent is: {}", child.hash,
                        (*table)[child.hash], new_hash);
            for (auto& [old_hash, rewritten] : *table) new_hashes.insert(std::move(rewritten));
        }
        KARVO_TRACE(kTarget, "rebases done");
    }

    const auto to_move = references_to(repo, commit_hash);
    if (!to_move.empty()) {
        if (auto flushed = flush_objects(paths::objects_dir(repo)); !flushed) return flushed;
    }
    for (const auto& reference : to_move) {
        KARVO_TRACE(kTarget, "update reference from commit {} to commit {}", commit_hash, new_hash);
        if (auto moved = update_reference(repo, reference.ref_type, reference.name, new_hash); !moved) return moved;
    }
    KARVO_TRACE(kTarget, "updated references");
    if (auto moved = rewrite::move_mark(repo, commit_hash, new_hash); !moved) return moved;
    if (auto moved = rewrite::move_active_commit(repo, commit_hash, new_hash); !moved) return moved;

    KARVO_TRACE(kTarget, "delete commit object: {}", text::quoted(commit_hash));
    if (!new_hashes.contains(commit_hash)) {
        if (auto removed = rewrite::remove_commit_object(repo, commit_hash); !removed) return removed;
    }
    KARVO_TRACE(kTarget, "deleted commit object");
    KARVO_INFO(kTarget, "deleted old commit: {}", commit_hash);
    return {};
}

}  // namespace karvo
