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

#ifdef KARVO_WITH_MIMALLOC
namespace {

// The release a thread last gave its heap back for.
thread_local unsigned given_back_for = 0;

}  // namespace
#endif

void release_freed_memory() noexcept {
#ifdef KARVO_WITH_MIMALLOC
    // The allocator gives a freed span back only after a delay, and only when its thread next takes
    // memory from that part of its heap; with no delay, what a collection frees (and the free spans
    // around it) goes back at once. The delay is restored afterwards; one release at a time, so that
    // none restores the other's zero. A call made while another runs gives back its own thread's
    // heap and leaves the pool to that one: waiting for it could hold a command's thread for as long
    // as a busy pool thread keeps the other waiting.
    static std::mutex one_at_a_time;
    static unsigned releases = 0;
    const std::unique_lock lock(one_at_a_time, std::try_to_lock);
    if (!lock.owns_lock()) {
        mi_collect(true);
        return;
    }
    const unsigned release = ++releases;
    const long delay = mi_option_get(mi_option_decommit_delay);
    mi_option_set(mi_option_decommit_delay, 0);

    // Each heap belongs to one thread and only that thread can give its pages back, so tasks are
    // handed to the pool until every one of its threads has taken one. A thread that already gave
    // its heap back pauses in the tasks it takes, so that sleeping threads wake and take the rest.
    // Nothing holds a thread for longer. A sleeping thread can take long to wake on a loaded
    // machine; one busy with another operation is not waited for beyond the deadline, and keeps its
    // share until the next release.
    const int threads = oneapi::tbb::this_task_arena::max_concurrency();
    std::atomic<int> given_back{0};
    const auto give_back_once = [&] {
        if (given_back_for == release) return false;
        given_back_for = release;
        mi_collect(true);
        given_back.fetch_add(1, std::memory_order_relaxed);
        return true;
    };
    give_back_once();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    try {
        while (given_back.load(std::memory_order_relaxed) < threads && std::chrono::steady_clock::now() < deadline) {
            oneapi::tbb::parallel_for(
                0, threads, 1,
                [&](int) {
                    if (!give_back_once()) std::this_thread::sleep_for(std::chrono::microseconds(500));
                },
                oneapi::tbb::simple_partitioner());
        }
    } catch (...) {
        // Only the pool's own failure to start tasks: the calling thread has given back its own.
    }
    // Last, so that what the others gave back to the shared segment cache leaves it too.
    mi_collect(true);
    mi_option_set(mi_option_decommit_delay, delay);
#endif
}

}  // namespace karvo
