#pragma once
// Ending the process from the middle of running commands.

namespace tembrivol::commands {

// Flushes the standard streams (the diagnostic lines may go to a redirected file) and ends the
// process with `exit_code` at once: no static destructors, no atexit handlers, so no object is
// torn down under a command that is still running on a worker thread.
[[noreturn]] void end_process_now(int exit_code) noexcept;

}  // namespace tembrivol::commands
