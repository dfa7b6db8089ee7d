#pragma once
// Where the dispatcher runs the commands that must not hold the shell's main thread.

#include <functional>

namespace tembrivol::commands {

using Task = std::move_only_function<void()>;

class TaskExecutor {
public:
    virtual ~TaskExecutor() = default;
    // Runs `task` later on some other thread and returns at once. An executor that is shutting
    // down may destroy the task unrun; the dispatcher's tasks then answer their call themselves.
    virtual void submit(Task task) = 0;
};

}  // namespace tembrivol::commands
