#include "object/blake3_hasher.hpp"

#include <oneapi/tbb/parallel_invoke.h>

#include "object/blake3_parallel.h"

namespace karvo::detail {
namespace {
void tbb_join(void (*left)(void*), void* left_ctx, void (*right)(void*), void* right_ctx) {
    oneapi::tbb::parallel_invoke([&] { left(left_ctx); }, [&] { right(right_ctx); });
}
}  // namespace

void Blake3::update_parallel(const void* data, std::size_t length) {
    karvo_blake3_update_parallel(&hasher_, data, length, tbb_join);
}

}  // namespace karvo::detail
