#include "platform/file_manager_bus.hpp"

#include <gio/gio.h>

namespace tembrivol::platform {
namespace {

constexpr const char* kName = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";
constexpr int kTimeoutMs = 1000;

std::string text_of(GError* error) {
    std::string text = error == nullptr ? "unknown error" : error->message;
    g_clear_error(&error);
    return text;
}

}  // namespace

shell::ShellResult<std::vector<std::string>> FileManagerBus::shown_folders() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) return shell::shell_error(text_of(error));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kName, kPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kName, "OpenWindowsWithLocations"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
            g_clear_error(&error);
            return std::vector<std::string>{};
        }
        return shell::shell_error(text_of(error));
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE("a{sas}"))) {
        g_variant_unref(value);
        return shell::shell_error("OpenWindowsWithLocations is not a{sas}");
    }
    std::vector<std::string> folders;
    GVariantIter windows;
    g_variant_iter_init(&windows, value);
    const gchar* window = nullptr;
    GVariantIter* locations = nullptr;
    while (g_variant_iter_next(&windows, "{&sas}", &window, &locations)) {
        const gchar* uri = nullptr;
        while (g_variant_iter_next(locations, "&s", &uri)) {
            GFile* file = g_file_new_for_uri(uri);
            if (gchar* path = g_file_get_path(file)) {
                folders.emplace_back(path);
                g_free(path);
            }
            g_object_unref(file);
        }
        g_variant_iter_free(locations);
    }
    g_variant_unref(value);
    return folders;
}

}  // namespace tembrivol::platform
