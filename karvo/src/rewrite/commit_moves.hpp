#pragma once
// What follows a commit when it is replaced by a new one: its references, its colour mark and the
// active-commit file; and the removal of the replaced commit's object.

#include <string_view>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/reference.hpp"
#include "karvo/repository.hpp"

namespace karvo::rewrite {

// Points each of `references` at `new_hash`, keeping its kind and name, after flushing the object
// store (flush_objects) when there is any; the first failure is returned (`Io` from the flush,
// `PermissionDeniedToTouchRemoteRef` for a remote reference, `FailedToUpdateReference`).
Status move_references(const Repository& repo, const std::vector<Reference>& references, std::string_view new_hash);

// Gives `new_hash` the mark of `old_hash`, if it has one, and takes it from `old_hash` (`Io`).
Status move_mark(const Repository& repo, std::string_view old_hash, std::string_view new_hash);

// Writes `new_hash` as the active commit, after flushing the object store, when the active commit
// is `old_hash`. The errors of reading the active commit and of the flush are returned as they are.
Status move_active_commit(const Repository& repo, std::string_view old_hash, std::string_view new_hash);

// Removes the commit's object file (`Io` on failure, a missing file included).
Status remove_commit_object(const Repository& repo, std::string_view hash);

}  // namespace karvo::rewrite
