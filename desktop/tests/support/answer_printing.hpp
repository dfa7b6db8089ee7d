#pragma once
// Lets test failures show a command's answer as its JSON or its failure text.
// Every test file that compares answers includes it (through app_home.hpp or command_fakes.hpp):
// a file without it would print answers as bytes, and the linker keeps either printer.

#include <expected>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

// Beside basic_json, where argument-dependent lookup finds it for an answer.
NLOHMANN_JSON_NAMESPACE_BEGIN
inline void PrintTo(const std::expected<basic_json<>, std::string>& answer, std::ostream* os) {
    if (answer)
        *os << "ok " << answer->dump();
    else
        *os << "failure \"" << answer.error() << "\"";
}
NLOHMANN_JSON_NAMESPACE_END
