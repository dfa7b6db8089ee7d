#pragma once
// Setup arguments: one text made of a command word, a space and a payload ("create_project" and a
// folder), from this launch's command line or from the argument list of a second launch.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace tembrivol::shell {

// The values of "--args" joined with one space, after writing "args before join: [...]" and
// "setup_args: ..."; nullopt when the command line was rejected or has no "--args".
std::optional<std::string> setup_args_from_cli(AppHandle& app);

// For a list of at least four entries whose second is exactly "--args": writes
// "args before join: [...]" and answers the entries from the third on joined with one space.
std::optional<std::string> setup_args_from_argv(std::vector<std::string> argv, std::ostream& out);

// The diagnostic listing of texts: ["a", "b \"c\""].
std::string diagnostic_list(std::span<const std::string> texts);

}  // namespace tembrivol::shell
