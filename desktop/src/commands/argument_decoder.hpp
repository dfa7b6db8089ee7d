#pragma once
// Decoding the named arguments of one command call, with the failure texts the interface expects:
// "invalid args `KEY` for command `COMMAND`: REASON". The reasons spell out what came the way the
// interface's error handling has always seen them ("invalid type: unit value, expected a boolean").

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tembrivol::commands {

// What a text argument names in its type failure. Most say "a borrowed string"; a few arguments
// have always said "a string", and the interface may compare the text.
enum class TextExpectation { BorrowedString, String };

struct TextArg {
    using value_type = std::string;
    std::string_view key;
    TextExpectation expectation = TextExpectation::BorrowedString;
};

// Missing or null gives none.
struct OptionalTextArg {
    using value_type = std::optional<std::string>;
    std::string_view key;
    TextExpectation expectation = TextExpectation::BorrowedString;
};

// A text naming a folder: refused unless it is absolute and holds no NUL, since the process's
// current folder must never decide which folder a command touches.
struct FolderArg {
    using value_type = std::string;
    std::string_view key;
    TextExpectation expectation = TextExpectation::BorrowedString;
};

struct FlagArg {
    using value_type = bool;
    std::string_view key;
};

struct TextListArg {
    using value_type = std::vector<std::string>;
    std::string_view key;
};

// Each element as a FolderArg.
struct FolderListArg {
    using value_type = std::vector<std::string>;
    std::string_view key;
};

// A non-negative whole number of 64 bits, written without fraction or exponent.
struct CountArg {
    using value_type = std::uint64_t;
    std::string_view key;
};

template <class T>
using Decoded = std::expected<T, std::string>;

// The arguments of one call. When they are not a JSON object, every key counts as missing; keys
// that no argument asks for are ignored.
class CallArguments {
public:
    CallArguments(const nlohmann::json& values, std::string_view command) : values_(values), command_(command) {}

    Decoded<std::string> decode(const TextArg& arg) const;
    Decoded<std::optional<std::string>> decode(const OptionalTextArg& arg) const;
    Decoded<std::string> decode(const FolderArg& arg) const;
    Decoded<bool> decode(const FlagArg& arg) const;
    Decoded<std::vector<std::string>> decode(const TextListArg& arg) const;
    Decoded<std::vector<std::string>> decode(const FolderListArg& arg) const;
    Decoded<std::uint64_t> decode(const CountArg& arg) const;

private:
    const nlohmann::json* find(std::string_view key) const;
    std::string failure(std::string_view key, std::string_view reason) const;
    std::string missing(std::string_view key) const;

    const nlohmann::json& values_;
    std::string_view command_;
};

// How a type failure names the JSON value that came: "unit value", "boolean `true`",
// "integer `-1`", "floating point `2.5`", "string \"2\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace tembrivol::commands
