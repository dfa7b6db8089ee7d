#pragma once
// A BLAKE3 hasher whose large updates are split over the process-wide work-stealing pool.

#include <cstddef>
#include <cstdint>

#include "blake3.h"
#include "karvo/object_store.hpp"

namespace karvo::detail {

// Every BLAKE3 digest of the library is made through this class (see the constructor).
class Blake3 {
public:
    Blake3();
    void update(const void* data, std::size_t length) { blake3_hasher_update(&hasher_, data, length); }
    // Same digest as update(); inputs of 64 KiB and more are hashed as subtrees on the pool.
    void update_parallel(const void* data, std::size_t length);
    ObjectId finish() const {
        ObjectId id;
        blake3_hasher_finalize(&hasher_, id.data(), id.size());
        return id;
    }

private:
    blake3_hasher hasher_;
};

}  // namespace karvo::detail
