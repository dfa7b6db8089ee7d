#pragma once
// Global shortcuts, pressed while any program has the focus:
//   "plugin:global-shortcut|register"       {accelerator}  null; each press sends
//                                           "tembrivol://global-shortcut" {accelerator} to the
//                                           window that registered it
//   "plugin:global-shortcut|is_registered"  {accelerator}  whether this service holds it; the
//                                           recorder of the settings asks it to have a text parsed
//   "plugin:global-shortcut|unregister_all"                 null
// A text that is no accelerator answers a failure containing "AcceleratorParseError".

#include <functional>
#include <memory>
#include <string>

#include "shell/plugin_registry.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::services {

inline constexpr const char* kShortcutServiceName = "global-shortcut";
inline constexpr const char* kShortcutPressedEvent = "tembrivol://global-shortcut";

// The keyboard grabs of the display; main thread only.
class ShortcutHost {
public:
    virtual ~ShortcutHost() = default;
    // Grabs the key combination in the toolkit's form; `on_press` runs on the main thread.
    virtual commands::TextResult<void> grab(const std::string& x11_accelerator, std::function<void()> on_press) = 0;
    virtual void release(const std::string& x11_accelerator) = 0;
};

std::shared_ptr<shell::PluginService> make_shortcut_service(ShortcutHost& host, shell::WindowHost& windows);

}  // namespace tembrivol::services
