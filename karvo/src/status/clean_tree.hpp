#pragma once
// The status check's shortcut for its most common answer, "nothing changed": the work directory
// compared with the active commit's tree without building a folder map, a status entry or a text
// per path.

#include <string_view>

#include "karvo/repository.hpp"

namespace karvo {

// True only when the full status would find no change: the work directory holds exactly the
// folders and files of the active commit's tree `tree_id` (by relative path and kind), and every
// file is vouched for by its index entry (status Unchanged, same size and modification second,
// modified before the index's second) with the commit's id. The trees are checked against their
// ids, as the full status does.
// False when it cannot tell, and then the full status decides and reports: an index or tree that
// cannot be read, a folder that cannot be listed, a name no tree text can hold, a racily clean
// file, an extra or missing path, any other difference. Writes nothing and logs nothing: every
// case that would log goes to the full status.
bool workdir_provably_clean(const Repository& repo, std::string_view tree_id);

}  // namespace karvo
