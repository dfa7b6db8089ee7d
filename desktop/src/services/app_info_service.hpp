#pragma once
// What the page asks about the program and the system it runs on:
//   "plugin:os|platform"   "linux"
//   "plugin:app|version"   the program's version, "1.0.67"
//   "plugin:app|name"      the product name

#include <memory>

#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kOsServiceName = "os";
inline constexpr const char* kAppServiceName = "app";
// The interface takes the Windows branch of its platform rules for this answer too, since the
// alternative branches are the macOS ones.
inline constexpr const char* kPlatformName = "linux";

std::shared_ptr<shell::PluginService> make_os_service();
std::shared_ptr<shell::PluginService> make_app_service();

}  // namespace tembrivol::services
