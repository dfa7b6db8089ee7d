#pragma once
// JSON text that can be put into a script: pure ASCII (every other character escaped), so that no
// line separator or stray byte changes what the script means. Bytes that are not valid UTF-8 are
// replaced, since a page can only hold valid text.

#include <string>

#include <nlohmann/json.hpp>

namespace tembrivol::shell {

std::string json_text(const nlohmann::json& value);

}  // namespace tembrivol::shell
