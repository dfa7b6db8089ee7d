#pragma once
// The fixed configuration of the shell: its windows, their labels and routes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window_host.hpp"

namespace tembrivol::shell {

inline constexpr std::string_view kMainLabel = "main";
inline constexpr std::string_view kMiniLabel = "mini";
inline constexpr std::string_view kEntryLabel = "entry";
// Comparison windows are labelled with this prefix and the time in milliseconds.
inline constexpr std::string_view kCompareLabelPrefix = "compare-commit-";

inline constexpr WindowSize kMainSize{990, 600};
// The entry strip is configured 60 high and made 140 high, with its expanded icons, at start.
inline constexpr WindowSize kEntryExpandedSize{26, 140};

// The windows that exist, hidden, from the start: "entry" and "mini".
std::vector<WindowSettings> configured_windows();

// The main window for `route`, whose start-up script hands `setup_args` to the page.
WindowSettings main_window_settings(const std::string& route, const std::optional<std::string>& setup_args);

// The start-up script that stores the setup arguments in the page's session storage under
// "setup_args". The text travels as a JSON string literal, which is also a JavaScript one: every
// character reaches the page unchanged.
std::string setup_args_script(const std::string& setup_args);

// "/project/<id>" for an id of 64 lower-case hexadecimal digits (what project ids are); nullopt for
// any other text, so no text from outside can steer the route elsewhere.
std::optional<std::string> project_route(const std::string& project_id);

}  // namespace tembrivol::shell
