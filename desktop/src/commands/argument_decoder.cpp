/*
 * Turns the named JSON arguments of one command call into typed C++ values, or into a failure text
 * that names the key, the command and the reason. The plain decode overloads look the key up with
 * find, check the JSON type and either copy the value out or build the text through missing or
 * failure. The folder overloads run the matching text overload first and then check the form of
 * the path. describe_json_value words the value that came.
 */
#include "commands/argument_decoder.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "commands/folder_text.hpp"

namespace tembrivol::commands {
namespace {

// A finite number the way the interface's reasons have always shown it: the shortest digits that
// read back to the same value, written out in full without an exponent, and always with a decimal
// point (1e3 is "1000.0", 2.5e-7 is "0.00000025").
std::string floating_point_text(double value) {
    // NaN and the infinities must leave here, because to_chars writes them without the exponent
    // part that the parsing below relies on.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Without a precision argument to_chars gives the shortest digits that round-trip. For a
    // double that is at most 24 characters, so the buffer has room to spare.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc{}) return fmt::format("{}", value);
    // buffer holds [-]D[.DDD]e(+|-)XX.
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    std::string digits;
    // Collects the significant digits without the point: "1.25e+01" gives "125".
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // atoi accepts the sign and leading zeros, so "+03" is 3 and "-07" is -7.
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The decimal point falls after `point` digits.
    const long point = 1L + exponent;
    // For 2.5e-7 the digits are "25" and point is -6, so six zeros go between "0." and "25".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        // For 1e3 the digit is "1" and point is 4, so three zeros are appended, then ".0". Zero
        // itself has point 1 and comes out as "0.0".
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        // For 12.5 the digits are "125" and point is 2, which gives "12" and "5" around the
        // decimal point.
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected);
}

std::string not_a_folder(const std::string& text) {
    return fmt::format("invalid value: string {}, expected an absolute folder path without NUL",
                       karvo::text::quoted(text));
}

std::string_view expectation_text(TextExpectation e) {
    return e == TextExpectation::String ? "a string" : "a borrowed string";
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
    using Kind = nlohmann::json::value_t;
    // Signed and unsigned integers are separate kinds, each read at its own width, so values above
    // the signed 64-bit maximum print correctly.
    switch (value.type()) {
        case Kind::null:
        case Kind::discarded: return "unit value";
        case Kind::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Kind::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Kind::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Kind::number_float: return fmt::format("floating point `{}`", floating_point_text(value.get<double>()));
        case Kind::string: return "string " + karvo::text::quoted(value.get_ref<const std::string&>());
        case Kind::array: return "sequence";
        case Kind::object: return "map";
        case Kind::binary: return "byte array";
    }
    return "unit value";
}

const nlohmann::json* CallArguments::find(std::string_view key) const {
    // find on a JSON value that is not an object yields no match in any case; the early return
    // makes the rule plain. A null pointer means the key is absent, while a key holding JSON null
    // returns a pointer to that null, and the overloads treat the two differently.
    if (!values_.is_object()) return nullptr;
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

std::string CallArguments::failure(std::string_view key, std::string_view reason) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

std::string CallArguments::missing(std::string_view key) const {
    // The command and key appear twice in the finished text: "invalid args `days` for command
    // `cleanup_log_files`: command cleanup_log_files missing required key days".
    return failure(key, fmt::format("command {} missing required key {}", command_, key));
}

Decoded<std::string> CallArguments::decode(const TextArg& arg) const {
    const auto* value = find(arg.key);
    if (value == nullptr) return std::unexpected(missing(arg.key));
    // A JSON null is present but no string, so it fails as "unit value" instead of as a missing
    // key.
    if (!value->is_string()) {
        return std::unexpected(failure(arg.key, invalid_type(*value, expectation_text(arg.expectation))));
    }
    return value->get<std::string>();
}

Decoded<std::optional<std::string>> CallArguments::decode(const OptionalTextArg& arg) const {
    const auto* value = find(arg.key);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) {
        return std::unexpected(failure(arg.key, invalid_type(*value, expectation_text(arg.expectation))));
    }
    return std::optional<std::string>{value->get<std::string>()};
}

Decoded<std::string> CallArguments::decode(const FolderArg& arg) const {
    auto text = decode(TextArg{arg.key, arg.expectation});
    // The path form is checked only when the text decoded; otherwise the earlier failure is
    // returned as it is.
    if (text && !is_absolute_folder_text(*text)) return std::unexpected(failure(arg.key, not_a_folder(*text)));
    return text;
}

Decoded<bool> CallArguments::decode(const FlagArg& arg) const {
    const auto* value = find(arg.key);
    if (value == nullptr) return std::unexpected(missing(arg.key));
    if (!value->is_boolean()) return std::unexpected(failure(arg.key, invalid_type(*value, "a boolean")));
    return value->get<bool>();
}

Decoded<std::vector<std::string>> CallArguments::decode(const TextListArg& arg) const {
    const auto* value = find(arg.key);
    if (value == nullptr) return std::unexpected(missing(arg.key));
    if (!value->is_array()) {
        return std::unexpected(failure(arg.key, invalid_type(*value, "a sequence")));
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (const auto& element : *value) {
        // The text describes the offending element, not the array: ["a", 5] fails with "invalid
        // type: integer `5`, expected a string". The first bad element ends the decoding, and the
        // texts gathered so far are dropped.
        if (!element.is_string()) {
            return std::unexpected(failure(arg.key, invalid_type(element, "a string")));
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

Decoded<std::vector<std::string>> CallArguments::decode(const FolderListArg& arg) const {
    auto texts = decode(TextListArg{arg.key});
    if (!texts) return texts;
    // Type failures anywhere in the list come before path failures, since the whole list is
    // decoded as text first. An empty list passes.
    for (const std::string& text : *texts) {
        if (!is_absolute_folder_text(text)) return std::unexpected(failure(arg.key, not_a_folder(text)));
    }
    return texts;
}

Decoded<std::uint64_t> CallArguments::decode(const CountArg& arg) const {
    const auto* value = find(arg.key);
    if (value == nullptr) return std::unexpected(missing(arg.key));
    // Must come before the next test, because is_number_integer is also true for unsigned values,
    // and reading a large one as int64 would change it.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        const auto n = value->get<std::int64_t>();
        // A value stored as signed may still be zero or positive, for instance when the JSON was
        // built in code from an int.
        if (n >= 0) return static_cast<std::uint64_t>(n);
        return std::unexpected(
            failure(arg.key, fmt::format("invalid value: {}, expected u64", describe_json_value(*value))));
    }
    // A number with a fraction or exponent is stored as floating point and is refused even when
    // whole: 2.0 gives "invalid type: floating point `2.0`, expected u64".
    return std::unexpected(failure(arg.key, invalid_type(*value, "u64")));
}

}  // namespace tembrivol::commands
