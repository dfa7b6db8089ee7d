#pragma once
// Rewriting history: rewording a commit and deleting one, each rebasing the commit's descendants.
// What makes a rewrite fail is checked before anything is written. The copies are written first,
// unreferenced; then every reference, head, mark and active-commit change and every object removal
// goes to a journal file, is carried out and the journal removed. A rewrite killed before the
// journal leaves the history as before; one killed after is completed by the next lock clean-up.
// Each rewrite holds the "COMMIT" and "SWITCH" lock files for its whole run, so no commit builds on
// an object it removes and no switch records a commit it replaces.

#include <string>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Writes a copy of `commit_hash` onto `new_parents` and of each descendant onto the copies of its
// parents (tree, author, time and message kept); moves the references, colour marks and active
// commit of every rewritten commit to its copy, then removes the replaced commit objects. Returns
// the new id of `commit_hash`. `graph` is the history as loaded before the rewrite; the caller holds
// the "COMMIT" and "SWITCH" lock files. Refused before anything is written with
// `CommitHasMultipleParents` (a descendant with several parents) or
// `PermissionDeniedToTouchRemoteRef` (a remote reference on a rewritten commit); `CommitNotFound`
// for a commit the graph lacks.
Result<std::string> rebase(const CommitMap& graph, const std::string& commit_hash,
                           const std::vector<std::string>& new_parents, const Repository& repo);

// Takes the commit out of its line: its children are rebased onto its parents; a deleted tip leaves
// a new local head "leaf-SECONDS-INDEX" on each parent (never replacing an existing reference) and
// the head file naming the first. The commit's references, mark and object are removed, then the
// unreachable objects go to the trash (a failure there is only logged). `LockfileAlreadyExists`
// while either lock is held. The active commit cannot be deleted: `InsufficientPermissions`
// carrying its hash, nothing changed.
Status delete_commit(const Repository& repo, const std::string& commit_hash);

// Writes the commit anew with `new_message` (tree, parents, author and time kept) and rebases its
// children onto it; references, mark and active commit follow. Nothing happens when the message is
// the stored one, or gives the same commit text. `LockfileAlreadyExists` while either lock is held.
Status edit_commit(const Repository& repo, const std::string& commit_hash, const std::string& new_message);

}  // namespace karvo
