/*
 * Dumps on one line; the default error handler would throw on invalid UTF-8.
 */
#include "shell/json_text.hpp"

namespace tembrivol::shell {

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
}

}  // namespace tembrivol::shell
