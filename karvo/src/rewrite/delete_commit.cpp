#include <sys/stat.h>

#include <chrono>
#include <unordered_set>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "gc/collect.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/marks.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "rewrite/leaf_name.hpp"
#include "rewrite/log_forms.hpp"
#include "rewrite/rebase_commits.hpp"
#include "rewrite/rewrite_check.hpp"
#include "rewrite/rewrite_journal.hpp"
#include "rewrite/rewrite_start.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";

std::int64_t unix_seconds_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A deleted tip leaves its line ending at its parents: each gets a new local head, and the first
// becomes the head. Added to the journal, written with its other steps.
void keep_parents_as_leaves(const Repository& repo, const Commit& tip, const std::vector<Reference>& references,
                            rewrite::RewriteJournal& journal) {
    // Any reference's name counts, since the head file names a reference by name alone; so does a
    // file in the heads folder that could not be read as a reference.
    std::unordered_set<std::string> names;
    for (const auto& reference : references) names.insert(reference.name);
    const auto heads = paths::local_heads_dir(repo);
    const auto taken = [&](const std::string& name) {
        struct ::stat st {};
        return names.contains(name) || ::lstat((heads / name).c_str(), &st) == 0;
    };
    const auto seconds = unix_seconds_now();
    for (std::size_t i = 0; i < tip.parents.size(); ++i) {
        std::string name = rewrite::unique_leaf_name(seconds, i, taken);
        names.insert(name);
        KARVO_DEBUG(kTarget, "head_ref: {}", name);
        if (i == 0) journal.head = name;
        journal.references.push_back(Reference{std::move(name), tip.parents[i], RefType::LocalHead});
    }
}

// The commit that the work directory was switched to stays: deleting it would leave nothing to
// compare the folder with and nothing for the next commit to build on.
Status refuse_active_commit(const Repository& repo, const std::string& commit_hash) {
    auto active = get_active_commit(repo);
    if (!active) return pass_error(active);
    if (*active != commit_hash) return {};
    KARVO_ERROR(kTarget, "the active commit cannot be deleted: {}", text::quoted(commit_hash));
    return fail(ErrorCase::InsufficientPermissions, commit_hash);
}

}  // namespace

Status delete_commit(const Repository& repo, const std::string& commit_hash) {
    KARVO_SPAN(span, kTarget, "delete_commit", {{"commit_hash", text::quoted(commit_hash)}});
    KARVO_TRACE(kTarget, "delete_commits on {}", text::quoted(repo.workdir.native()));
    auto start = rewrite::start_rewrite(repo, commit_hash);
    if (!start) return pass_error(start);
    const Commit& doomed = start->commit;
    // Nothing is written until the whole rewrite is known to be possible.
    const auto references = list_references(repo);
    if (auto checked = rewrite::check_rewritable(start->graph, start->child_index, references, commit_hash); !checked) {
        return checked;
    }
    if (auto refused = refuse_active_commit(repo, commit_hash); !refused) return refused;

    rewrite::RewriteTable table;
    if (!start->children.empty()) {
        KARVO_DEBUG(kTarget, "children: {}", rewrite::commit_list(start->children));
        for (const auto& child : start->children) {
            auto rebased = rewrite::rebase_commits(start->graph, start->child_index, child.hash, doomed.parents, repo);
            if (!rebased) return pass_error(rebased);
            KARVO_DEBUG(kTarget, "{} changed to {} because of rebase, parents: {}", child.hash, (*rebased)[child.hash],
                        rewrite::hash_list(doomed.parents));
            table.merge(*rebased);
        }
        KARVO_TRACE(kTarget, "rebases done");
    }

    // Every copy is stored; what the references, marks, head and active commit become, and the
    // objects that go, are written as one journaled step.
    KARVO_TRACE(kTarget, "delete reference to commit: {}", text::quoted(commit_hash));
    auto journal = rewrite::plan_journal(repo, table, commit_hash);
    if (!journal) return pass_error(journal);
    if (start->children.empty()) {
        KARVO_DEBUG(kTarget, "no children, delete commit: {}", text::quoted(commit_hash));
        keep_parents_as_leaves(repo, doomed, references, *journal);
    }
    if (auto done = rewrite::carry_out(repo, *journal); !done) return done;
    KARVO_TRACE(kTarget, "deleted commit object");
    KARVO_INFO(kTarget, "deleted commit: {}", commit_hash);

    // Still under the lock: no commit can add objects that the collection would take for garbage.
    if (auto collected = gc::collect_unreachable(repo); !collected) {
        KARVO_ERROR(kTarget, "garbage collect failed: {}", collected.error().diagnostic());
    }
    return {};
}

}  // namespace karvo
