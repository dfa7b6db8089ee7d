#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <memory>
#include <vector>

#include "karvo/memory.hpp"

namespace {

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Maps of paths are many small blocks, made on the pool's threads and dropped by the calling
// thread. A block goes back to the thread that made it, and an idle pool thread may not touch the
// allocator again for the rest of the process: what was freed stays with it unless it is asked.
TEST(ReleaseFreedMemory, BlocksMadeOnThePoolGoBackToTheSystem) {
#ifndef KARVO_WITH_MIMALLOC
    GTEST_SKIP() << "a build without the library's allocator: sanitizers keep their own";
#endif
    if (oneapi::tbb::this_task_arena::max_concurrency() < 2) GTEST_SKIP() << "one core: the pool has no threads";
    karvo::release_freed_memory();
    const double before = resident_mb();
    constexpr int kPieces = 64;
    constexpr std::size_t kBlocksPerPiece = 20'000;  // 64 x 20,000 x 96 bytes: about 120 MB
    {
        std::vector<std::vector<std::unique_ptr<char[]>>> pieces(kPieces);
        // Enqueued and waited for outside the pool, so that only pool threads make the blocks.
        oneapi::tbb::task_arena pool;
        std::latch made(kPieces);
        for (int piece = 0; piece < kPieces; ++piece) {
            pool.enqueue([&pieces, &made, piece] {
                auto& blocks = pieces[piece];
                blocks.reserve(kBlocksPerPiece);
                for (std::size_t i = 0; i < kBlocksPerPiece; ++i) {
                    blocks.push_back(std::make_unique<char[]>(96));
                    blocks.back()[0] = 1;
                }
                made.count_down();
            });
        }
        made.wait();
    }
    const double freed = resident_mb();
    karvo::release_freed_memory();
    const double released = resident_mb();
    EXPECT_LT(released - before, 16) << "before " << before << " MB, after the blocks were freed " << freed
                                     << " MB, after release " << released << " MB";
}

}  // namespace
