/*
 * Switches between full and mini mode by creating, closing, showing and hiding windows, then
 * updating the tray item. Both mode functions go through set_window_shown, which asks the host for
 * the window's state before changing it, so repeating a switch is harmless. No mode is stored:
 * show_current_mode works it out from which windows exist and are visible.
 */
#include "shell/window_modes.hpp"

#include "shell/shell_config.hpp"
#include "shell/tray_menu.hpp"

namespace tembrivol::shell {

commands::TextResult<void> set_window_shown(WindowHost& windows, const std::string& label, bool show, bool focus) {
    if (!windows.has_window(label)) return {};
    if (show) {
        // Minimized and hidden are separate states, so both are checked, and focus comes last,
        // once the window is restored and shown.
        auto minimized = windows.is_minimized(label);
        if (!minimized) return commands::fail_text(minimized.error());
        if (*minimized) {
            if (auto done = windows.unminimize(label); !done) return done;
        }
        auto visible = windows.is_visible(label);
        if (!visible) return commands::fail_text(visible.error());
        if (!*visible) {
            if (auto done = windows.show(label); !done) return done;
        }
        if (focus) {
            if (auto done = windows.set_focus(label); !done) return done;
        }
        // Sent even when the window was already visible, so the page hears of each request to show
        // it.
        return windows.emit_to(label, "on_window_show", nullptr);
    }
    auto visible = windows.is_visible(label);
    if (!visible) return commands::fail_text(visible.error());
    if (*visible) return windows.hide(label);
    return {};
}

commands::TextResult<void> create_main_window(WindowHost& windows, const std::optional<std::string>& route,
                                              const std::optional<std::string>& setup_args) {
    const std::string page = route.value_or("/");
    // An existing window keeps its page: a new route or new setup arguments are not applied to it.
    if (windows.has_window(std::string(kMainLabel))) return {};
    return windows.create_window(main_window_settings(page, setup_args));
}

commands::TextResult<void> update_tray_mode(TrayHost& tray, bool mini) {
    return tray.set_item_enabled(std::string(kOpenMiniItem), !mini);
}

commands::TextResult<void> open_main_mode(AppHandle& app, const std::optional<std::string>& project_id,
                                          const std::optional<std::string>& setup_args) {
    // An id that project_route rejects gives no route, so a newly created window opens at "/"
    // instead of failing.
    const std::optional<std::string> route = project_id ? project_route(*project_id) : std::nullopt;
    // The main window comes up before the small ones are hidden, so an error here leaves them on
    // screen.
    if (auto done = create_main_window(app.windows, route, setup_args); !done) return done;
    if (auto done = set_window_shown(app.windows, std::string(kMainLabel), true); !done) return done;
    if (auto done = set_window_shown(app.windows, std::string(kMiniLabel), false); !done) return done;
    if (auto done = set_window_shown(app.windows, std::string(kEntryLabel), false); !done) return done;
    return update_tray_mode(app.tray, false);
}

commands::TextResult<void> open_mini_mode(AppHandle& app, bool expanded, const std::optional<std::string>& project_id) {
    const std::string main(kMainLabel);
    const std::string mini(kMiniLabel);
    if (app.windows.has_window(main)) {
        if (auto done = app.windows.close(main); !done) return done;
    }
    // Exactly one of the two small windows is asked to show: expanded true shows "mini" and hides
    // "entry", false does the reverse.
    if (auto done = set_window_shown(app.windows, mini, expanded, false); !done) return done;
    if (auto done = set_window_shown(app.windows, std::string(kEntryLabel), !expanded, false); !done) {
        return done;
    }
    // The id goes to the page even when "mini" is hidden, so it can already be on that project
    // when expanded later.
    if (app.windows.has_window(mini) && project_id) {
        if (auto done = app.windows.emit_to(mini, "change_router", *project_id); !done) return done;
    }
    return update_tray_mode(app.tray, true);
}

commands::TextResult<void> show_current_mode(AppHandle& app) {
    if (app.windows.has_window(std::string(kMainLabel))) return open_main_mode(app, std::nullopt, std::nullopt);
    const std::string mini(kMiniLabel);
    bool expanded = false;
    if (app.windows.has_window(mini)) {
        // Read before open_mini_mode changes visibility: a visible "mini" stays expanded, a hidden
        // one leads to the entry strip.
        auto visible = app.windows.is_visible(mini);
        if (!visible) return commands::fail_text(visible.error());
        expanded = *visible;
    }
    return open_mini_mode(app, expanded, std::nullopt);
}

}  // namespace tembrivol::shell
