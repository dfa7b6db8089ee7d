#pragma once
// A JSON reader for small metadata records that refuses what the default reader lets through: an
// object member given twice (the default keeps the last one silently). Text after the value is
// refused as well.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace karvo {

// The parsed value, or the reader's error text.
std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text);

}  // namespace karvo
