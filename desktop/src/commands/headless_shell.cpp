/*
 * Answers for a shell without windows: both window modes fail with the same text, the active
 * folder is empty, and a developer tools request is dropped. Only ending the process has a real
 * effect.
 */
#include "commands/headless_shell.hpp"

#include "commands/process_exit.hpp"

namespace tembrivol::commands {

std::expected<void, std::string> HeadlessShell::open_main_mode(const std::optional<std::string>&,
                                                               const std::optional<std::string>&) {
    return std::unexpected(std::string(kNoWindowSystem));
}

std::expected<void, std::string> HeadlessShell::open_mini_mode(bool, const std::optional<std::string>&) {
    return std::unexpected(std::string(kNoWindowSystem));
}

// An empty text is a success, so a caller sees "no folder" and not an error.
std::expected<std::string, std::string> HeadlessShell::read_active_folder() { return std::string(); }

void HeadlessShell::open_devtools(const std::string&) {}

void HeadlessShell::end_process(int exit_code) { end_process_now(exit_code); }

}  // namespace tembrivol::commands
