#pragma once
// The metadata that belongs to a file's id.

#include <time.h>

#include <cstdint>

namespace karvo {

// The size and modification time a file had while its bytes were read: the metadata that belongs
// to the id made from them.
struct FileStamp {
    std::uint64_t size = 0;
    struct ::timespec mtime {};
};

}  // namespace karvo
