#pragma once
// The temporary files that a killed switch left in the work directory.

#include <cstddef>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo::switching {

// Removes every file below the work directory (the metadata folder aside, links not followed)
// whose name is a restore's temporary name of a process no longer running. Returns how many went;
// `Io` when one cannot be removed. Folders that cannot be read are passed over.
Result<std::size_t> remove_leftover_parts(const Repository& repo);

}  // namespace karvo::switching
