#include "karvo/memory.hpp"

#ifdef KARVO_WITH_MIMALLOC
#include <mimalloc.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#endif

namespace karvo {

void release_freed_memory() noexcept {
#ifdef KARVO_WITH_MIMALLOC
    // The allocator gives a freed span back only after a delay, and only when its thread next takes
    // memory from that part of its heap; with no delay, what a collection frees (and the free spans
    // around it) goes back at once. The delay is restored afterwards; one release at a time, so that
    // none restores the other's zero.
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);
    const long delay = mi_option_get(mi_option_decommit_delay);
    mi_option_set(mi_option_decommit_delay, 0);
    // Each heap belongs to one thread and only that thread can give its pages back, so every pool
    // thread takes one task. A task holds its thread until all have begun, which puts each on a
    // thread of its own; a thread that has not come by the deadline is busy elsewhere and is not
    // waited for (one deadline for all, so that a thread left to run the tasks alone waits once).
    const int threads = oneapi::tbb::this_task_arena::max_concurrency();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    std::atomic<int> begun{0};
    try {
        oneapi::tbb::parallel_for(
            0, threads, 1,
            [&](int) {
                mi_collect(true);
                begun.fetch_add(1, std::memory_order_relaxed);
                while (begun.load(std::memory_order_relaxed) < threads && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
            },
            oneapi::tbb::simple_partitioner());
    } catch (...) {
        // Only the pool's own failure to start tasks; the calling thread still gives back its own.
    }
    mi_collect(true);
    mi_option_set(mi_option_decommit_delay, delay);
#endif
}

}  // namespace karvo
