/*
 * Splits a reserved command name into service and operation and hands the call, with its
 * responder, to the service registered under that name.
 */
#include "shell/plugin_registry.hpp"

namespace tembrivol::shell {

void PluginRegistry::add(std::string name, std::shared_ptr<PluginService> service) {
    services_.insert_or_assign(std::move(name), std::move(service));
}

void PluginRegistry::call(std::string_view command, nlohmann::json arguments, std::string window_label,
                          std::unique_ptr<commands::Responder> responder) const {
    std::string_view rest = command.substr(command.starts_with(kPluginPrefix) ? kPluginPrefix.size() : 0);
    const auto bar = rest.find('|');
    // "plugin:store|get" gives service "store" and operation "get". Without a bar, find yields
    // npos, so the whole rest is the service and the operation stays empty.
    const std::string_view service = rest.substr(0, bar);
    const std::string_view operation = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    const auto found = services_.find(service);
    if (found == services_.end()) {
        responder->fail(service_not_available_text(service));
        return;
    }
    // The operation is copied because the service may answer after the caller's command text is
    // gone.
    found->second->call(PluginCall{std::string(operation), std::move(arguments), std::move(window_label)},
                        std::move(responder));
}

std::string service_not_available_text(std::string_view service) {
    return "service not available: " + std::string(service);
}

}  // namespace tembrivol::shell
