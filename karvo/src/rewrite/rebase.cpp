#include <unordered_set>

#include "karvo/logging.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/text.hpp"
#include "rewrite/commit_moves.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"

namespace karvo {
namespace rewrite {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

using ReferencesByTarget = std::unordered_map<std::string, std::vector<Reference>>;

// The references of the commits about to be rewritten, by target: listed once for the whole
// rebase rather than once per commit. Nothing else writes references meanwhile, since the caller
// holds the commit lock.
ReferencesByTarget references_by_target(std::vector<Reference> references) {
    ReferencesByTarget by_target;
    for (auto& reference : references) {
        std::string target = reference.target;
        by_target[std::move(target)].push_back(std::move(reference));
    }
    return by_target;
}

// The old parents mapped to their copies, in the old order; a parent that was not rewritten is
// left out.
std::vector<std::string> rewritten_parents(const Commit& old, const RewriteTable& table) {
    std::vector<std::string> parents;
    for (const auto& parent : old.parents) {
        const auto found = table.find(parent);
        if (found != table.end()) parents.push_back(found->second);
    }
    return parents;
}

// The message to write so that the copy reads back with exactly the old message: the writer ends
// the text with a line feed, and a read-back message already ends with the one written before.
// Written as read, every rewrite would add an empty line to the message.
std::string message_to_rewrite(const std::string& read_back) {
    if (read_back.ends_with('\n')) return read_back.substr(0, read_back.size() - 1);
    return read_back;
}

// Removes the objects of the replaced commits. An old hash that is also one of the new ones (a
// copy that came out identical) is the new commit's object and stays.
Status remove_replaced(const Repository& repo, const RewriteTable& table) {
    std::unordered_set<std::string_view> written;
    written.reserve(table.size());
    for (const auto& [old_hash, new_hash] : table) written.insert(new_hash);
    for (const auto& [old_hash, new_hash] : table) {
        if (written.contains(old_hash)) continue;
        KARVO_DEBUG(kTarget, "delete old commit: {}", old_hash);
        if (auto removed = remove_commit_object(repo, old_hash); !removed) return removed;
    }
    return {};
}

}  // namespace

Result<RewriteTable> rebase_commits(const CommitMap& graph, const ChildIndex& children, const std::string& commit_hash,
                                    const std::vector<std::string>& new_parents, const Repository& repo) {
    KARVO_SPAN(span, kTarget, "rebase",
               {{"commit_hash", text::quoted(commit_hash)}, {"new_parents", hash_list(new_parents)}});
    KARVO_TRACE(kTarget, "start rebase");
    auto references = list_references(repo);
    if (auto checked = check_rewritable(graph, children, references, commit_hash); !checked) {
        return fail(std::move(checked.error()));
    }
    auto by_target = references_by_target(std::move(references));
    const auto objects_dir = paths::objects_dir(repo);

    RewriteTable table;
    std::vector<std::string> stack{commit_hash};
    while (!stack.empty()) {
        const std::string hash = std::move(stack.back());
        stack.pop_back();
        KARVO_DEBUG(kTarget, "pop commit: {}", hash);
        auto old = find_commit(graph, hash);
        if (!old) return fail(std::move(old.error()));
        auto old_children = children_of(graph, children, hash);
        if (!old_children) return fail(std::move(old_children.error()));

        auto parents = hash == commit_hash ? new_parents : rewritten_parents(*old, table);
        KARVO_DEBUG(kTarget, "new parents: {}", hash_list(parents));
        auto written = Commit::hash_object(old->tree, std::move(parents), old->time, old->author,
                                           message_to_rewrite(old->message), objects_dir, true);
        if (!written) return fail(std::move(written.error()));
        const std::string& new_hash = written->hash;
        KARVO_DEBUG(kTarget, "new commit: {}", new_hash);
        table.insert_or_assign(hash, new_hash);

        for (const auto& child : *old_children) {
            KARVO_DEBUG(kTarget, "push child: {}", child.hash);
            stack.push_back(child.hash);
        }

        KARVO_DEBUG(kTarget, "update reference to new commit: {}", text::quoted(new_hash));
        const auto refs = by_target.find(hash);
        const std::vector<Reference> none;
        const auto& to_update = refs == by_target.end() ? none : refs->second;
        KARVO_DEBUG(kTarget, "refs_to_update: {}", reference_list(to_update));
        if (auto moved = move_references(repo, to_update, new_hash); !moved) return fail(std::move(moved.error()));
        KARVO_TRACE(kTarget, "updated references");
        if (auto moved = move_active_commit(repo, hash, new_hash); !moved) return fail(std::move(moved.error()));
        if (auto moved = move_mark(repo, hash, new_hash); !moved) return fail(std::move(moved.error()));
    }
    // Old objects go only once every copy exists: a failure part way leaves each reference on a
    // commit whose ancestors are all still stored.
    if (auto removed = remove_replaced(repo, table); !removed) return fail(std::move(removed.error()));
    if (const auto result = table.find(commit_hash); result != table.end()) {
        KARVO_DEBUG(kTarget, "rebase result: {}", result->second);
    }
    KARVO_TRACE(kTarget, "end rebase");
    return table;
}

}  // namespace rewrite

Result<std::string> rebase(const CommitMap& graph, const std::string& commit_hash,
                           const std::vector<std::string>& new_parents, const Repository& repo) {
    auto table = rewrite::rebase_commits(graph, rewrite::index_children(graph), commit_hash, new_parents, repo);
    if (!table) return fail(std::move(table.error()));
    const auto found = table->find(commit_hash);
    if (found == table->end()) return fail(ErrorCase::CommitNotFound, commit_hash);
    return found->second;
}

}  // namespace karvo
