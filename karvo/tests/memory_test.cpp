#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "karvo/memory.hpp"

namespace {

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The kernel's flags for the mapping that holds `address` ("rd wr mr ..."), from the process's own
// map of its memory; empty when none holds it.
std::string mapping_flags(const void* address) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0;
        unsigned long end = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx ", &start, &dash, &end) == 3 && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line.substr(8);
        }
    }
    return {};
}

bool advises_2mib_pages(const std::string& flags) {
    std::istringstream words(flags);
    for (std::string word; words >> word;) {
        if (word == "hg") return true;
    }
    return false;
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

// The allocator made the starting thread's first segment before the library's region existed, and
// that thread takes memory from it first: left without the advice, a check run on it touched that
// memory anew 4 KiB at a time after every release.
TEST(ReleaseFreedMemory, TheStartingThreadsBlocksLieInMemoryAdvisedFor2MiBPages) {
#ifndef KARVO_WITH_MIMALLOC
    GTEST_SKIP() << "a build without the library's allocator: sanitizers keep their own";
#endif
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(setting, modes) || modes.find("[never]") != std::string::npos) {
        GTEST_SKIP() << "the kernel gives no 2 MiB pages to a process's heap";
    }
    karvo::release_freed_memory();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (const std::size_t size : {16, 200, 4000}) blocks.push_back(std::make_unique<char[]>(size));
    for (const auto& block : blocks) {
        const std::string flags = mapping_flags(block.get());
        EXPECT_TRUE(advises_2mib_pages(flags)) << "flags of the mapping: " << flags;
    }
}

}  // namespace
