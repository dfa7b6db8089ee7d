#pragma once
// The program's command line: one option, "--args", followed by the words of the setup arguments.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

struct CommandLine {
    // The values of "--args", when the option was given.
    std::optional<std::vector<std::string>> args;
    bool operator==(const CommandLine&) const = default;
};

// `argv` with the program path first. Strict: accepted are no arguments at all, or "--args"
// once, right after the program path, followed by at least one value; any other command line is
// an error, and gives no setup arguments.
commands::TextResult<CommandLine> parse_command_line(std::span<const std::string> argv);

}  // namespace tembrivol::shell
