/*
 * Checks a page's message, splits it into name and arguments and passes the responder on to
 * whoever will answer. The builders below it produce the reply envelopes and the scripts that run
 * in a page.
 */
#include "shell/bridge.hpp"

#include "shell/json_text.hpp"

namespace tembrivol::shell {

void BridgeRouter::route(const std::string& window_label, nlohmann::json message,
                         std::unique_ptr<commands::Responder> responder) const {
    const auto cmd = message.is_object() ? message.find("cmd") : message.end();
    if (!message.is_object() || cmd == message.end() || !cmd->is_string()) {
        responder->fail(kInvalidMessageText);
        return;
    }
    std::string name = cmd->get<std::string>();
    const auto args = message.find("args");
    // Absent arguments become null, so "no args" and "args: null" look the same to the receiver.
    nlohmann::json arguments = args == message.end() ? nlohmann::json() : std::move(*args);
    if (name.starts_with(kPluginPrefix)) {
        plugins_.call(name, std::move(arguments), window_label, std::move(responder));
        return;
    }
    // Calling an empty std::function would throw, and the page would get no answer from here.
    if (!commands_) {
        responder->fail("no command handler is installed");
        return;
    }
    commands_(commands::CommandCall{std::move(name), std::move(arguments), window_label}, std::move(responder));
}

nlohmann::json success_envelope(nlohmann::json value) { return nlohmann::json{{"ok", std::move(value)}}; }

nlohmann::json failure_envelope(const std::string& text) { return nlohmann::json{{"err", text}}; }

// Both parts are JSON text and so valid script literals: event "a" with {"n":1} gives
// window.__tembrivol_emit("a", {"n":1}).
std::string event_script(const std::string& event, const nlohmann::json& payload) {
    return "window.__tembrivol_emit(" + json_text(event) + ", " + json_text(payload) + ")";
}

std::string window_label_script(const std::string& label) {
    return "window.__tembrivol_window = " + json_text(label) + ";";
}

}  // namespace tembrivol::shell
