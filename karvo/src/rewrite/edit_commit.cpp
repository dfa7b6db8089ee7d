#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/lock.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"
#include "rewrite/rewrite_journal.hpp"
#include "rewrite/rewrite_start.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

}  // namespace

Status edit_commit(const Repository& repo, const std::string& commit_hash, const std::string& new_message) {
    KARVO_SPAN(span, kTarget, "edit_commit",
               {{"commit_hash", text::quoted(commit_hash)}, {"new_message", text::quoted(new_message)}});
    KARVO_TRACE(kTarget, "edit_commit on {}", text::quoted(repo.workdir.native()));
    auto start = rewrite::start_rewrite(repo, commit_hash);
    if (!start) return pass_error(start);
    const Commit& old = start->commit;
    if (old.message == new_message) {
        KARVO_DEBUG(kTarget, "new message is same as old message, do nothing");
        return {};
    }
    // Nothing is written until the whole rewrite is known to be possible.
    if (auto checked = rewrite::check_rewritable(start->graph, start->child_index, list_references(repo), commit_hash);
        !checked) {
        return checked;
    }

    auto edited =
        Commit::hash_object(old.tree, old.parents, old.time, old.author, new_message, paths::objects_dir(repo), true);
    if (!edited) return pass_error(edited);
    // A message that differs from the stored one only by the line feed the writer adds gives the very
    // same commit text, already stored: the commit stays what it is.
    if (edited->hash == commit_hash) {
        KARVO_DEBUG(kTarget, "new message gives the same commit, do nothing");
        return {};
    }
    const std::string& new_hash = edited->hash;
    KARVO_DEBUG(kTarget, "new commit: {}", new_hash);

    rewrite::RewriteTable table{{commit_hash, new_hash}};
    if (start->children.empty()) {
        KARVO_DEBUG(kTarget, "no children, edit commit: {}", text::quoted(commit_hash));
    } else {
        KARVO_DEBUG(kTarget, "children: {}", rewrite::commit_list(start->children));
        for (const auto& child : start->children) {
            auto rebased = rewrite::rebase_commits(start->graph, start->child_index, child.hash, {new_hash}, repo);
            if (!rebased) return pass_error(rebased);
            KARVO_DEBUG(kTarget, "{} changed to {} because of rebase, new parent is: {}", child.hash,
                        (*rebased)[child.hash], new_hash);
            table.merge(*rebased);
        }
        KARVO_TRACE(kTarget, "rebases done");
    }

    // Every copy is stored; references, mark and active commit follow in one journaled step.
    auto journal = rewrite::plan_journal(repo, table, std::nullopt);
    if (!journal) return pass_error(journal);
    if (auto done = rewrite::carry_out(repo, *journal); !done) return done;
    KARVO_TRACE(kTarget, "updated references");
    KARVO_INFO(kTarget, "deleted old commit: {}", commit_hash);
    return {};
}

}  // namespace karvo
