/*
 * Turns one input line into a command call paired with its id, or into a failure that carries
 * whatever id could be read.
 */
#include "driver/call_line.hpp"

namespace tembrivol::driver {

std::expected<DriverCall, BadLine> parse_call_line(std::string_view line, const std::string& window_label) {
    // With exceptions off, malformed JSON yields a discarded value, which is not an object, so the
    // next check catches it as well.
    nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::unexpected(BadLine{nullptr, "invalid call: not a JSON object"});
    // Taken before "cmd" is checked, so that a bad command can still be answered under its own id.
    nlohmann::json id = object.contains("id") ? std::move(object["id"]) : nlohmann::json(nullptr);
    const auto name = object.find("cmd");
    if (name == object.end() || !name->is_string()) {
        return std::unexpected(BadLine{std::move(id), "invalid call: \"cmd\" is not a string"});
    }
    commands::CommandCall call{
        .name = name->get<std::string>(),
        .arguments = object.contains("args") ? std::move(object["args"]) : nlohmann::json(nullptr),
        .window_label = window_label};
    return DriverCall{std::move(id), std::move(call)};
}

}  // namespace tembrivol::driver
