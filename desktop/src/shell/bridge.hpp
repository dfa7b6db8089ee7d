#pragma once
// The page's side of the command channel, independent of the webview: a page posts
// {cmd, args} and its promise resolves to {ok: value} or {err: text}; native code sends events by
// running window.__tembrivol_emit(name, payload) in the page.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "commands/responder.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::shell {

using CommandHandler = std::function<void(commands::CommandCall call, std::unique_ptr<commands::Responder> responder)>;

// Sends each message either to the plugin services (reserved "plugin:" names) or to the command
// handler. Runs on the shell's main thread.
class BridgeRouter {
public:
    explicit BridgeRouter(PluginRegistry& plugins) : plugins_(plugins) {}

    void set_command_handler(CommandHandler handler) { commands_ = std::move(handler); }

    // One message from the page of `window_label`; a message that is not {cmd: text, args: any}
    // is answered with a failure.
    void route(const std::string& window_label, nlohmann::json message,
               std::unique_ptr<commands::Responder> responder) const;

private:
    PluginRegistry& plugins_;
    CommandHandler commands_;
};

// The value the page's promise resolves to.
nlohmann::json success_envelope(nlohmann::json value);
nlohmann::json failure_envelope(const std::string& text);

// The script that hands an event to the page.
std::string event_script(const std::string& event, const nlohmann::json& payload);

// The start-up script that tells a page which window it is in.
std::string window_label_script(const std::string& label);

inline constexpr const char* kMessageHandlerName = "tembrivol";
inline constexpr const char* kInvalidMessageText = "invalid command message";

}  // namespace tembrivol::shell
