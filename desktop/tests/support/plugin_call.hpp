#pragma once
// Calls a page service as a page would and answers what its promise would resolve to:
// {"ok": value} or {"err": text}; null when the service has not answered (yet).

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/plugin_registry.hpp"
#include "support/command_fakes.hpp"

namespace tembrivol::shell::test {

inline nlohmann::json call_plugin(PluginService& service, const std::string& operation,
                                  const nlohmann::json& arguments = nlohmann::json::object(),
                                  const std::string& window = "main") {
    commands::test::AnswerLog answers;
    service.call(PluginCall{operation, arguments, window}, answers.responder());
    const auto got = answers.answers();
    if (got.empty()) return nullptr;
    return got.front().ok ? nlohmann::json{{"ok", got.front().value}} : nlohmann::json{{"err", got.front().value}};
}

}  // namespace tembrivol::shell::test
