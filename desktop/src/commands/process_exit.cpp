/*
 * Flushes both streams itself, because _Exit does not promise to write buffered output.
 */
#include "commands/process_exit.hpp"

#include <cstdio>
#include <cstdlib>

namespace tembrivol::commands {

void end_process_now(int exit_code) noexcept {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exit_code);
}

}  // namespace tembrivol::commands
