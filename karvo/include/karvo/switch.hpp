#pragma once
// Putting the work directory back to the state recorded in a commit.

#include <string>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Creates what the commit has and the work directory lacks, removes what the work directory has and
// the commit lacks, rewrites files whose content differs, then records the commit as active and
// rewrites the index. Returns success without doing anything while another switch holds the lock.
Status switch_commit(const Repository& repo, const std::string& commit_hash);

}  // namespace karvo
