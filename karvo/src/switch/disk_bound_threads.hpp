#pragma once
// Work that waits on the file system rather than on the processor: replacing a file that is already
// on disk waits for its blocks to be freed, and such waits overlap when more of them run at once
// than there are cores.

#include <cstddef>
#include <functional>

namespace karvo::switching {

// Calls `body` once for every index below `count`, on up to eight threads (or one per core where
// there are more cores), the calling thread among them, and returns once every call has returned.
// Indexes are handed out in increasing order. A thread that cannot be started leaves its share to
// the others. `body` must not throw.
void for_each_disk_bound(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace karvo::switching
