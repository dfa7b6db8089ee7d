#include "object/blake3_hasher.hpp"

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include "object/blake3_parallel.h"

namespace karvo::detail {
namespace {
void tbb_join(void (*left)(void*), void* left_ctx, void (*right)(void*), void* right_ctx) {
    oneapi::tbb::parallel_invoke([&] { left(left_ctx); }, [&] { right(right_ctx); });
}
}  // namespace

Blake3::Blake3() {
    // The upstream dispatcher detects the processor's features on its first compression and keeps
    // them in a plain global, unsynchronised: threads hashing for the first time at once race on it
    // (several commands of one process commit and switch at the same time). Detecting once here,
    // under the guard of a function-local static, orders that write before every later read.
    static const int simd_degree = karvo_blake3_simd_degree();
    (void)simd_degree;
    blake3_hasher_init(&hasher_);
}

void Blake3::update_parallel(const void* data, std::size_t length) {
    // Isolated: while this thread waits for the subtrees, the pool would otherwise hand it any other
    // task, such as the next file of the same parallel loop, which then runs on this thread's stack
    // in the middle of this file's read and could reuse whatever this thread holds for it.
    oneapi::tbb::this_task_arena::isolate([&] { karvo_blake3_update_parallel(&hasher_, data, length, tbb_join); });
}

}  // namespace karvo::detail
