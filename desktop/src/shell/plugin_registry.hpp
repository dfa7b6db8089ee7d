#pragma once
// Native services that pages reach on the command channel under reserved names,
// "plugin:<service>|<operation>" (window operations, stores, dialogs...). A service not
// registered answers "service not available".

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/responder.hpp"

namespace tembrivol::shell {

inline constexpr std::string_view kPluginPrefix = "plugin:";

struct PluginCall {
    std::string operation;
    nlohmann::json arguments;
    // The label of the window whose page made the call.
    std::string window_label;
};

class PluginService {
public:
    virtual ~PluginService() = default;
    // Called on the shell's main thread; answers through `responder` exactly once, now or later
    // from any thread.
    virtual void call(PluginCall call, std::unique_ptr<commands::Responder> responder) = 0;
};

class PluginRegistry {
public:
    // Registers `service` under `name`, replacing one registered before under it.
    void add(std::string name, std::shared_ptr<PluginService> service);

    // `command` is the whole reserved name, "plugin:<service>|<operation>".
    void call(std::string_view command, nlohmann::json arguments, std::string window_label,
              std::unique_ptr<commands::Responder> responder) const;

private:
    std::map<std::string, std::shared_ptr<PluginService>, std::less<>> services_;
};

std::string service_not_available_text(std::string_view service);

}  // namespace tembrivol::shell
