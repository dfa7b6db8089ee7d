#pragma once
// The status check's shortcut for its most common answer, "nothing changed": the work directory
// compared with the active commit's tree without building a folder map, a status entry or a text
// per path.

#include <string_view>

#include "karvo/repository.hpp"

namespace karvo {

// True only when the full status would find no change: the work directory holds the folders and
// files of the active commit's tree `tree_id` (by relative path and kind), every file vouched for
// by its index entry (status Unchanged, same size and modification second, modified before the
// index's second) with the commit's id, and beside them only paths that the ignore rules cover.
// The trees are checked against their ids, as the full status does.
// False when it cannot tell, and then the full status decides and reports: a switch's record of
// withdrawn index entries, an index or tree that cannot be read, a folder that cannot be listed, a
// name no tree text can hold, a racily clean file, a path the commit has and the folder lacks, a
// path the other way round that no rule covers, any other difference. Writes nothing, and logs
// nothing but what loading the ignore rules logs (only when there are paths for them to cover):
// every case that would log goes to the full status.
bool workdir_provably_clean(const Repository& repo, std::string_view tree_id);

}  // namespace karvo
