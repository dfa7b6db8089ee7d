// Linked into every program of a ThreadSanitizer build only (karvo/CMakeLists.txt).
//
// oneTBB as the distribution ships it is not instrumented: ThreadSanitizer sees neither the hand-off
// of a task to a worker thread nor the join, so every parallel_for, parallel_invoke and task_group
// shows up as hundreds of "races" between the spawning code and the task body, in this project's
// lambdas and in the standard library alike. Suppressing those would hide real races in the same
// frames. Instead oneTBB gets no worker threads here: its work runs on the thread that asked for it,
// while the project's own threads and processes (the subject of the concurrency tests) run as always.

#include <oneapi/tbb/global_control.h>

namespace {

const oneapi::tbb::global_control tbb_on_calling_thread(oneapi::tbb::global_control::max_allowed_parallelism, 1);

}  // namespace
