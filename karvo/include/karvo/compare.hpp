#pragma once
// Comparing two recorded commits file by file.

#include <string>

#include "karvo/diff.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// The source commit as the newer side, the target as the older; ignored paths are `Unchanged` with
// their metas. Reads only the object store, the references and the ignore files.
Result<DiffMap> diff_commits(const Repository& repo, const std::string& source_commit_id,
                             const std::string& target_commit_id);

}  // namespace karvo
