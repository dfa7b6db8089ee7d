#include <unordered_set>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"
#include "rewrite/rewrite_journal.hpp"

namespace karvo {
namespace rewrite {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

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

}  // namespace

Result<RewriteTable> rebase_commits(const CommitMap& graph, const ChildIndex& children, const std::string& commit_hash,
                                    const std::vector<std::string>& new_parents, const Repository& repo) {
    KARVO_SPAN(span, kTarget, "rebase",
               {{"commit_hash", text::quoted(commit_hash)}, {"new_parents", hash_list(new_parents)}});
    KARVO_TRACE(kTarget, "start rebase");
    if (auto checked = check_rewritable(graph, children, list_references(repo), commit_hash); !checked) {
        return pass_error(checked);
    }
    const auto objects_dir = paths::objects_dir(repo);

    RewriteTable table;
    std::vector<std::string> stack{commit_hash};
    while (!stack.empty()) {
        const std::string hash = std::move(stack.back());
        stack.pop_back();
        KARVO_DEBUG(kTarget, "pop commit: {}", hash);
        auto old = find_commit(graph, hash);
        if (!old) return pass_error(old);
        auto old_children = children_of(graph, children, hash);
        if (!old_children) return pass_error(old_children);

        auto parents = hash == commit_hash ? new_parents : rewritten_parents(*old, table);
        KARVO_DEBUG(kTarget, "new parents: {}", hash_list(parents));
        auto written = Commit::hash_object(old->tree, std::move(parents), old->time, old->author,
                                           message_to_rewrite(old->message), objects_dir, true);
        if (!written) return pass_error(written);
        const std::string& new_hash = written->hash;
        KARVO_DEBUG(kTarget, "new commit: {}", new_hash);
        table.insert_or_assign(hash, new_hash);

        for (const auto& child : *old_children) {
            KARVO_DEBUG(kTarget, "push child: {}", child.hash);
            stack.push_back(child.hash);
        }
    }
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
    if (!table) return pass_error(table);
    auto journal = rewrite::plan_journal(repo, *table, std::nullopt);
    if (!journal) return pass_error(journal);
    KARVO_TRY(rewrite::carry_out(repo, *journal));
    const auto found = table->find(commit_hash);
    if (found == table->end()) return fail(ErrorCase::CommitNotFound, commit_hash);
    return found->second;
}

}  // namespace karvo
