#pragma once
// The command layer's own worker threads. Commands block on file work for as long as they take, so
// they get threads of their own rather than the library's hashing pool, whose threads a long
// commit needs for its parallel hashing.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/task_executor.hpp"

namespace tembrivol::commands {

class WorkerPool final : public TaskExecutor {
public:
    // Enough threads that a long commit or switch leaves others for the interface's quick
    // questions (lock status, active folder), and at least one per core.
    static std::size_t default_thread_count();

    explicit WorkerPool(std::size_t thread_count = default_thread_count());
    // Runs every task already given, then joins the threads.
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Tasks start in the order given; they finish in any order. Once destruction has begun, a
    // task is destroyed unrun.
    void submit(Task task) override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> queue_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace tembrivol::commands
