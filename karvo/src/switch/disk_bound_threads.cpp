#include "switch/disk_bound_threads.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace karvo::switching {

void for_each_disk_bound(std::size_t count, const std::function<void(std::size_t)>& body) {
    // Measured on ext4 with 2 cores: 2,000 files replaced in ~450 ms on 2 threads, ~230 ms on 8;
    // 16 gained nothing more.
    constexpr std::size_t kThreads = 8;
    const std::size_t wanted =
        std::min<std::size_t>(count, std::max<std::size_t>(kThreads, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) body(i);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
}

}  // namespace karvo::switching
