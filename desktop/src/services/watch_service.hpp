#pragma once
// Folder watching for the page (the open project's folder):
//   "plugin:watch|watch"    {path, recursive?, delayMs?}  an id; after each change, once the folder
//                           has been quiet for delayMs (2000 by default), the calling window receives
//                           "tembrivol://watch" {id}
//   "plugin:watch|unwatch"  {id}                          null
// A watch whose window has closed ends by itself.

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "services/project_tree_watcher.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::services {

inline constexpr const char* kWatchServiceName = "watch";
inline constexpr const char* kWatchEvent = "tembrivol://watch";

// Runs work on the main thread later, without waiting for it.
using MainThreadPoster = std::function<void(std::function<void()> work)>;

// The watchers' threads never wait for the main thread: their events are posted to it.
std::shared_ptr<shell::PluginService> make_watch_service(shell::WindowHost& windows, MainThreadPoster post);

}  // namespace tembrivol::services
