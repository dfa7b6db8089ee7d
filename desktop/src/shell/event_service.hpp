#pragma once
// The event bus as the pages use it, so that windows can signal each other
// ("refresh_projects", "on_settings_updated"...):
//   "plugin:event|emit"     {event: text, payload: any}                 to every window
//   "plugin:event|emit_to"  {target: window label, event: text, payload} to one window

#include <memory>

#include "shell/plugin_registry.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::shell {

inline constexpr const char* kEventServiceName = "event";

std::shared_ptr<PluginService> make_event_service(WindowHost& windows);

}  // namespace tembrivol::shell
