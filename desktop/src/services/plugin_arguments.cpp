/*
 * Reads typed values out of the JSON arguments of a call and words the failure texts that go with
 * them. The accessors share find() for the lookup and then check the kind before converting, so a
 * wrong kind gives nullopt and no exception. Nothing is converted between kinds: the text "3" is
 * not an integer.
 */
#include "services/plugin_arguments.hpp"

#include <fmt/format.h>

namespace tembrivol::services {
namespace {

// The pointer leads into `arguments` and is valid only as long as that is. A JSON null under the
// key is found, but then fails the callers' kind checks.
const nlohmann::json* find(const nlohmann::json& arguments, const char* key) {
    if (!arguments.is_object()) return nullptr;
    const auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> text_argument(const nlohmann::json& arguments, const char* key) {
    const auto* value = find(arguments, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> bool_argument(const nlohmann::json& arguments, const char* key) {
    const auto* value = find(arguments, key);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<long long> integer_argument(const nlohmann::json& arguments, const char* key) {
    const auto* value = find(arguments, key);
    // A number written with a fraction, such as 3.0, is not an integer here.
    if (value == nullptr || !value->is_number_integer()) return std::nullopt;
    return value->get<long long>();
}

std::optional<std::vector<std::string>> text_list_argument(const nlohmann::json& arguments, const char* key) {
    const auto* value = find(arguments, key);
    if (value == nullptr || !value->is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *value) {
        // One element of another kind refuses the whole list, whereas an empty list is a valid,
        // empty answer.
        if (!element.is_string()) return std::nullopt;
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

// With "path", "paths" and "a list of texts" it gives: path: the argument "paths" must be a list
// of texts.
std::string bad_argument_text(std::string_view service, const char* key, std::string_view kind) {
    return fmt::format("{}: the argument \"{}\" must be {}", service, key, kind);
}

std::string unknown_operation_text(std::string_view service, std::string_view operation) {
    return fmt::format("{}: unknown operation {}", service, operation);
}

}  // namespace tembrivol::services
