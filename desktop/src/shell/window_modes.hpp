#pragma once
// The two working modes and the window operations behind them. Full mode: "main" open and shown,
// the small windows hidden. Mini mode: "main" closed, and either "mini" (expanded) or the "entry"
// strip (collapsed) shown. Each operation stops at the first error and answers it; the steps done
// before it stay done. They run on the main thread and on command workers alike.

#include <optional>
#include <string>

#include "shell/app_handle.hpp"

namespace tembrivol::shell {

// Shows (restoring a minimized window, focusing it when `focus` says so and sending it
// "on_window_show") or hides the window. A missing window is success.
commands::TextResult<void> set_window_shown(WindowHost& windows, const std::string& label, bool show,
                                            bool focus = true);

// Creates "main" at `route` ("/" when none) with the setup arguments in its start-up script,
// unless "main" exists, in which case nothing changes.
commands::TextResult<void> create_main_window(WindowHost& windows, const std::optional<std::string>& route,
                                              const std::optional<std::string>& setup_args);

// The tray item "open_mini" is enabled exactly outside mini mode.
commands::TextResult<void> update_tray_mode(TrayHost& tray, bool mini);

commands::TextResult<void> open_main_mode(AppHandle& app, const std::optional<std::string>& project_id,
                                          const std::optional<std::string>& setup_args);

// The small windows are shown without taking the keyboard focus: they float beside the program
// that the user works in.
commands::TextResult<void> open_mini_mode(AppHandle& app, bool expanded, const std::optional<std::string>& project_id);

// Brings the current mode back into view, for a user who starts the program again: full mode
// while "main" exists, else mini mode, expanded while "mini" is shown and otherwise the entry strip
// (also when a close request hid both small windows).
commands::TextResult<void> show_current_mode(AppHandle& app);

}  // namespace tembrivol::shell
