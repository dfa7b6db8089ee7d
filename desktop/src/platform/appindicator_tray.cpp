/*
 * Builds a GTK menu from the shell's description and shows it through an indicator whose icon is a
 * file in the cache folder. create finishes the menu before the indicator, which needs both the
 * menu and, for the middle click, one of its items. A click travels from the GTK signal through
 * that item's Activation to handler_, while set_item_enabled reaches the same widgets by id
 * through main_.
 */
#include "platform/appindicator_tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <optional>

#include "commands/app_identity.hpp"
#include "platform/embedded_assets.hpp"
#include "shell/tray_menu.hpp"

namespace tembrivol::platform {
namespace {

constexpr const char* kIconName = "tembrivol-lite-tray";

// Notification items name their icon by a theme name or a file, so the embedded image is written
// to the user's cache folder; nullopt when it cannot be.
std::optional<std::string> write_icon_folder(std::string_view icon) {
    g_autoptr(GBytes) bytes = lookup_icon(icon);
    if (bytes == nullptr) return std::nullopt;
    const std::filesystem::path folder =
        std::filesystem::path(g_get_user_cache_dir()) / std::string(kIdentifier) / "icons";
    const std::filesystem::path file = folder / (std::string(kIconName) + ".png");
    // With an error code, a folder that cannot be made ends in nullopt instead of an exception. A
    // folder that already exists is no error, so a later start just rewrites the file.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const bool written = !ec && g_file_set_contents(file.c_str(), data, static_cast<gssize>(size), nullptr);
    if (!written) return std::nullopt;
    return folder.string();
}

}  // namespace

// Both pointers are null when create never ran. Destroying the menu destroys its items too, which
// ends the signal connections whose Activation records point back at this tray.
AppIndicatorTray::~AppIndicatorTray() {
    if (indicator_ != nullptr) g_object_unref(indicator_);
    if (menu_ != nullptr) gtk_widget_destroy(menu_);
}

void AppIndicatorTray::create(const shell::TrayMenu& menu, Handler handler) {
    handler_ = std::move(handler);
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    for (const auto& entry : menu.entries) {
        if (entry.is_separator()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
        gtk_widget_set_sensitive(item, entry.enabled);
        // A plain C callback cannot capture, so an Activation carries the tray and the id. The
        // connection owns it and deletes it when the item goes away. handler_ is read at the
        // click, not here.
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                const auto* activation = static_cast<Activation*>(data);
                if (activation->tray->handler_) {
                    activation->tray->handler_({shell::TrayEvent::Kind::MenuItem, activation->id});
                }
            }),
            new Activation{this, entry.id}, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
            GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
        // Separators never get here, so item() cannot find one. If two entries share an id, both
        // stay in the menu but the later one is the one found.
        items_[entry.id] = item;
    }
    gtk_widget_show_all(menu_);

    // The icon name must equal the file's name without ".png", because the indicator searches the
    // folder for it. If the file could not be written, the theme's "folder" icon stands in and no
    // search path is set.
    const auto icon_folder = write_icon_folder(menu.icon);
    indicator_ = app_indicator_new(std::string(kIdentifier).c_str(), icon_folder ? kIconName : "folder",
                                   APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (icon_folder) app_indicator_set_icon_theme_path(indicator_, icon_folder->c_str());
    app_indicator_set_title(indicator_, std::string(kProductName).c_str());
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    if (GtkWidget* open_main = item(std::string(shell::kOpenMainItem))) {
        app_indicator_set_secondary_activate_target(indicator_, open_main);
    }
    // A new indicator is passive, that is hidden, so it is activated last, once icon, title and
    // menu are in place.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

GtkWidget* AppIndicatorTray::item(const std::string& id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

commands::TextResult<void> AppIndicatorTray::set_item_enabled(const std::string& id, bool enabled) {
    // The lambda holds `id` and `enabled` by reference, so it must finish before this call
    // returns. An unknown id changes nothing and still counts as success.
    return main_.run([&]() -> commands::TextResult<void> {
        if (GtkWidget* found = item(id)) gtk_widget_set_sensitive(found, enabled);
        return {};
    });
}

}  // namespace tembrivol::platform
