#pragma once
// The work-directory scan: every folder and regular file below the work directory as a folder map,
// with the index's id kept for each file whose size and modification second did not change, so that
// unchanged files are never read again.

#include <filesystem>

#include "karvo/error.hpp"
#include "karvo/index.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo {

// `Io` when "KARVOINDEX" cannot be read, `InvalidIndexFile` when it is not an index,
// `InvalidTreePath` for a name that is not UTF-8 or that a tree text cannot hold. Links and other
// kinds of entries are skipped; ".karvo" and ".tembrivol" directly in the work directory are not
// entered. Folders that cannot be listed are logged and left out.
Result<TreeMap> scan_workdir(const Repository& repo);

// Whether the file of an index entry still has the entry's size and modification second.
bool entry_unchanged(const Entry& entry, const std::filesystem::path& workdir);

}  // namespace karvo
