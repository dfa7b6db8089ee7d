#pragma once
// Reading the named arguments of a page's call: each accessor answers the value, or nullopt when
// the key is missing or of another kind, so that a service can answer a clear failure text.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tembrivol::services {

std::optional<std::string> text_argument(const nlohmann::json& arguments, const char* key);
std::optional<bool> bool_argument(const nlohmann::json& arguments, const char* key);
std::optional<long long> integer_argument(const nlohmann::json& arguments, const char* key);
// A list whose every element is a text.
std::optional<std::vector<std::string>> text_list_argument(const nlohmann::json& arguments, const char* key);

// "<service>: the argument "<key>" must be <kind>".
std::string bad_argument_text(std::string_view service, const char* key, std::string_view kind);
std::string unknown_operation_text(std::string_view service, std::string_view operation);

}  // namespace tembrivol::services
