#pragma once
// The key-value store files as the pages use them:
//   "plugin:store|get"   {path, key}          the value, null when there is none
//   "plugin:store|set"   {path, key, value}   null; every window then receives
//                                             "tembrivol://store-changed" {path, key, value}
//   "plugin:store|save"  {path}               null; writes the whole file
// A relative path lies in the application data folder; an absolute one must be inside the file
// scope.

#include <memory>

#include "services/file_scope.hpp"
#include "services/key_value_stores.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::services {

inline constexpr const char* kStoreServiceName = "store";
inline constexpr const char* kStoreChangedEvent = "tembrivol://store-changed";

std::shared_ptr<shell::PluginService> make_store_service(KeyValueStores& stores, const FileScope& scope,
                                                         shell::WindowHost& windows);

}  // namespace tembrivol::services
