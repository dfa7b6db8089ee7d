#pragma once
// One line of the driver's input: {"id": any JSON, "cmd": "name", "args": {...}}.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"

namespace tembrivol::driver {

struct DriverCall {
    nlohmann::json id;  // echoed in the answer, whatever it is
    commands::CommandCall call;
};

// A line that is not a call: the id when one could be read (else null) and what is wrong.
struct BadLine {
    nlohmann::json id;
    std::string text;
};

// "args" may be left out (every argument is then missing). Fails for a line that is not a JSON
// object or whose "cmd" is not a string.
std::expected<DriverCall, BadLine> parse_call_line(std::string_view line, const std::string& window_label);

}  // namespace tembrivol::driver
