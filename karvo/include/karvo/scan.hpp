#pragma once
// The work-directory scan: every folder and regular file below the work directory as a folder map,
// with the index's id kept for each file whose size and modification second did not change, so that
// unchanged files are never read again.

#include <filesystem>
#include <functional>

#include "karvo/error.hpp"
#include "karvo/index.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo {

// When "KARVOINDEX" is missing, unreadable or no index, it is passed over with a warning and every
// file is hashed (without being stored) to get its id, so the result is the same; the file itself
// is left for the next commit or switch to replace. `InvalidTreePath` (logged with the path) for a
// name that is not UTF-8 or that a tree text cannot hold, unless the ignore rules cover it: then it
// is not recorded. Links and other kinds of entries are skipped; ".karvo" and ".tembrivol"
// directly in the work directory are not entered. Folders that cannot be listed are logged and
// left out.
Result<TreeMap> scan_workdir(const Repository& repo);

// The same scan, running `meanwhile` on the calling thread while the folders are listed on the
// pool, so that work which must stay on the calling thread (it logs) overlaps the listing. Its log
// lines come after the index's and before the scan's other lines; it runs even when the scan then
// fails.
Result<TreeMap> scan_workdir(const Repository& repo, const std::function<void()>& meanwhile);

// Whether the file of an index entry still has the entry's size and modification second.
bool entry_unchanged(const Entry& entry, const std::filesystem::path& workdir);

}  // namespace karvo
