#pragma once
// The tray menu in the user's language, and what its events do.

#include <string>
#include <string_view>

#include "shell/app_handle.hpp"
#include "shell/tray.hpp"

namespace tembrivol::shell {

inline constexpr std::string_view kOpenMainItem = "open_main";
inline constexpr std::string_view kOpenMiniItem = "open_mini";
inline constexpr std::string_view kQuitItem = "quit";
inline constexpr std::string_view kTrayIcon = "icons/32x32.png";

// "Full Mode", "Mini Mode", a separator and "Quit" (Chinese labels for a Chinese locale), all
// enabled.
TrayMenu build_tray_menu(const std::string& locale);

// Activation of the icon and "open_main" enter full mode, "open_mini" the collapsed mini mode
// (the entry strip), "quit" ends the process with exit code 0; anything else does nothing. Errors
// of the mode operations are dropped.
void on_tray_event(AppHandle& app, const TrayEvent& event);

}  // namespace tembrivol::shell
