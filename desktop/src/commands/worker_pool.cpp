#include "commands/worker_pool.hpp"

#include <algorithm>

namespace tembrivol::commands {

std::size_t WorkerPool::default_thread_count() { return std::max<std::size_t>(4, std::thread::hardware_concurrency()); }

WorkerPool::WorkerPool(std::size_t thread_count) {
    threads_.reserve(std::max<std::size_t>(1, thread_count));
    for (std::size_t i = 0; i < std::max<std::size_t>(1, thread_count); ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    threads_.clear();  // joins
}

void WorkerPool::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;  // `task` is destroyed here, unrun
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to run
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            task();
        } catch (...) {
            // A task answers its own failures; one that throws anyway must not take the thread.
        }
    }
}

}  // namespace tembrivol::commands
