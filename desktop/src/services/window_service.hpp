#pragma once
// Window operations for the pages; every operation but "list" and "create" names its window by
// "label":
//   "plugin:window|list"                                  labels of the windows that exist
//   "plugin:window|create"   {label, url, title?, width?, height?, minWidth?, minHeight?}
//                            a new window showing `url`, a route of the application ("/...")
//   "plugin:window|close", "set_focus", "show", "hide", "minimize", "maximize", "unmaximize",
//   "toggle_maximize", "start_dragging"                   null
//   "plugin:window|is_maximized", "is_visible"            true or false
//   "plugin:window|set_always_on_top"      {alwaysOnTop}  null
//   "plugin:window|set_close_intercepted"  {intercepted}  null
//   "plugin:window|outer_position"                        {x, y} of the outer frame on the screen
//   "plugin:window|set_drawn_region"  {rects: [{x, y, width, height}]}  null; the parts of a
//                            transparent window that its page draws (WindowControls)

#include <memory>

#include "services/window_controls.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::services {

inline constexpr const char* kWindowServiceName = "window";

std::shared_ptr<shell::PluginService> make_window_service(shell::WindowHost& windows, WindowControls& controls);

}  // namespace tembrivol::services
