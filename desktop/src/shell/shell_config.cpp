#include "shell/shell_config.hpp"

#include <algorithm>

#include "commands/app_identity.hpp"
#include "shell/json_text.hpp"

namespace tembrivol::shell {
namespace {

// What the two small windows share: transparent, without frame, taskbar button or resizing,
// hidden until a mode shows them.
WindowSettings small_window(std::string_view label, std::string_view route, WindowSize size) {
    WindowSettings settings;
    settings.label = label;
    settings.route = route;
    settings.title = kProductName;
    settings.size = size;
    settings.resizable = false;
    settings.decorations = false;
    settings.transparent = true;
    settings.skip_taskbar = true;
    settings.visible = false;
    settings.focus_on_show = false;
    // They live for the whole run: the shortcuts and the hand-over of a second launch need them.
    settings.hide_on_close = true;
    return settings;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::vector<WindowSettings> configured_windows() {
    WindowSettings entry = small_window(kEntryLabel, "/entry", {26, 60});
    entry.always_on_top = true;
    WindowSettings mini = small_window(kMiniLabel, "/mini/simplified-project", {300, 700});
    return {entry, mini};
}

WindowSettings main_window_settings(const std::string& route, const std::optional<std::string>& setup_args) {
    WindowSettings settings;
    settings.label = kMainLabel;
    settings.route = route;
    // Window lists, Alt+Tab and the desktop's application menu name the program by this title.
    settings.title = kProductName;
    settings.size = kMainSize;
    settings.min_size = kMainSize;
    settings.decorations = false;
    if (setup_args) settings.startup_scripts.push_back(setup_args_script(*setup_args));
    return settings;
}

std::string setup_args_script(const std::string& setup_args) {
    return "sessionStorage.setItem('setup_args', " + json_text(setup_args) + ")";
}

std::optional<std::string> project_route(const std::string& project_id) {
    if (project_id.size() != 64 || !std::ranges::all_of(project_id, is_lower_hex)) {
        return std::nullopt;
    }
    return "/project/" + project_id;
}

}  // namespace tembrivol::shell
