/*
 * Accepts or refuses the whole command line in one pass, without guessing at partial input.
 */
#include "shell/command_line.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.hpp"

namespace tembrivol::shell {

commands::TextResult<CommandLine> parse_command_line(std::span<const std::string> argv) {
    constexpr std::string_view kArgsOption = "--args";
    // An empty `argv` counts as no arguments too; past this line index 1 and the subspan from 2
    // are valid.
    if (argv.size() <= 1) return CommandLine{};
    if (argv[1] != kArgsOption) {
        return commands::fail_text(fmt::format("unexpected argument {}", karvo::text::quoted(argv[1])));
    }
    const auto values = argv.subspan(2);
    if (values.empty()) return commands::fail_text("the option --args needs at least one value");
    // The word is refused even where it was meant as a value.
    if (std::ranges::find(values, kArgsOption) != values.end()) {
        return commands::fail_text("the option --args cannot be given more than once");
    }
    return CommandLine{std::vector<std::string>(values.begin(), values.end())};
}

}  // namespace tembrivol::shell
