#pragma once
// The last step of a rewrite as one unit: every reference, head, active-commit and mark change and
// every commit object to remove is first written to the journal file "REWRITE" in the metadata
// folder, then carried out, then the journal is removed. A rewrite killed before the journal exists
// leaves only unreferenced new commit objects (the history as before); one killed after is
// completed from the journal by the next lock clean-up (the history as after).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/reference.hpp"
#include "karvo/repository.hpp"
#include "rewrite/rebase_commits.hpp"

namespace karvo::rewrite {

struct RewriteJournal {
    std::vector<Reference> references;                       // written with these targets (created when missing)
    std::optional<std::string> head;                         // the head file's new reference name
    std::optional<std::string> active_commit;                // the active commit's new id
    std::vector<std::pair<std::string, std::string>> marks;  // commit -> name of the mark it gets
    std::vector<std::string> unmarked;                       // commits whose mark goes
    std::vector<Reference> deleted_references;               // removed when still present
    std::vector<std::string> removed_objects;                // commit objects removed last
};

// What follows from replacing each commit of `table` by its copy, and from taking `removed` out of
// the history when given: the references, mark and active commit of a replaced commit move to its
// copy; the references and mark of `removed` go; the objects of replaced commits and of `removed`
// are removed, unless the same id is also a copy. Reads the references, marks and active commit
// (the error of reading the active commit is returned).
Result<RewriteJournal> plan_journal(const Repository& repo, const RewriteTable& table,
                                    const std::optional<std::string>& removed);

// Writes the journal crash-safely, carries it out and removes it. `Io` (or the failing step's
// error) leaves the journal in place for the next lock clean-up to complete.
Status carry_out(const Repository& repo, const RewriteJournal& journal);

// Completes the journal that a killed rewrite left behind, if any, and removes it. The caller
// excludes every other rewrite, switch and commit (it holds both lock files). A journal that cannot
// be read is `Io`, and stays.
Status complete_pending_rewrite(const Repository& repo);

}  // namespace karvo::rewrite
