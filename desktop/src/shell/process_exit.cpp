/*
 * Ends the process by passing the exit code to the commands layer.
 */
#include "shell/process_exit.hpp"

#include "commands/process_exit.hpp"

namespace tembrivol::shell {

void ImmediateProcessExit::end_process(int exit_code) { commands::end_process_now(exit_code); }

}  // namespace tembrivol::shell
