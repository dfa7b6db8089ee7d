#pragma once
// Where the user stands: the head file "KARVOHEAD" names the head reference, which new commits
// extend; the active-commit file "KARVOACTCMT" names the commit the work directory was last made
// equal to. The head is attached while the head reference points at the active commit.

#include <string>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// The head reference's name; `HeadNotFound` when "KARVOHEAD" is missing or unreadable.
Result<std::string> get_head(const Repository& repo);

// Writes `reference` as the whole of "KARVOHEAD", crash-safely; `FailedToSetHead` on failure.
Status set_head(const Repository& repo, std::string_view reference);

// The target of the first listed reference, of any kind, whose name is the head's;
// `FailedToGetActiveCommit` when there is none.
Result<std::string> get_head_commit(const Repository& repo);

// The active commit's id. When "KARVOACTCMT" is missing it is recreated from the head commit (and
// the errors of `get_head_commit` returned, with nothing written). `ActiveCommitNotFound` when the
// file exists but cannot be read.
Result<std::string> get_active_commit(const Repository& repo);

// Writes `commit` as the whole of "KARVOACTCMT", crash-safely; `Io` on failure.
Status write_active_commit(const Repository& repo, std::string_view commit);

// True unless both the head commit and the active commit can be had and are equal. May recreate
// "KARVOACTCMT" as `get_active_commit` does.
bool is_head_detached(const Repository& repo);

}  // namespace karvo
