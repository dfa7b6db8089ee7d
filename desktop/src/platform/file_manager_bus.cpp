/*
 * Reads one D-Bus property with a blocking call and turns it into local folder paths.
 * shown_folders has three outcomes: the folders, an empty list with a reason when the bus or the
 * name's owner cannot supply them, and an error for other failed calls. The D-Bus error code
 * decides between the last two.
 */
#include "platform/file_manager_bus.hpp"

#include <gio/gio.h>

namespace tembrivol::platform {
namespace {

constexpr const char* kName = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";
// Caps how long the calling thread can block on an owner that does not answer. Running out of time
// matches neither group of tolerated errors, so it is reported as a failure.
constexpr int kTimeoutMs = 1000;

std::string text_of(const GError* error) { return error == nullptr ? "unknown error" : error->message; }

// Answers from the bus that say the owner of the name has no such property to give.
bool lacks_property(const GError* error) {
    for (const GDBusError code : {G_DBUS_ERROR_UNKNOWN_PROPERTY, G_DBUS_ERROR_INVALID_ARGS, G_DBUS_ERROR_UNKNOWN_METHOD,
                                  G_DBUS_ERROR_UNKNOWN_INTERFACE, G_DBUS_ERROR_UNKNOWN_OBJECT}) {
        if (g_error_matches(error, G_DBUS_ERROR, code)) return true;
    }
    return false;
}

// The caller owns the returned reference in both branches. A bus given by address needs the two
// flags to authenticate and to register as a client, which g_bus_get_sync does by itself.
GDBusConnection* connect(const std::string& address, GError** error) {
    if (address.empty()) return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error);
}

file_manager::ShownFolders unavailable(std::string why) { return {{}, std::move(why)}; }

}  // namespace

commands::TextResult<file_manager::ShownFolders> FileManagerBus::shown_folders() {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = connect(bus_address_, &error);
    if (bus == nullptr) return unavailable("no session bus (" + text_of(error) + ")");
    // kName appears twice: as the bus name to call and as the interface that holds the property. A
    // reply that is not "(v)" comes back as an error, so the unpacking below can rely on that
    // shape.
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_sync(bus, kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", kName, "OpenWindowsWithLocations"), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
            return unavailable(std::string("no file manager owns ") + kName);
        }
        if (lacks_property(error)) {
            return unavailable(std::string("the owner of ") + kName + " does not offer OpenWindowsWithLocations (" +
                               text_of(error) + ")");
        }
        return commands::fail_text(text_of(error));
    }
    g_autoptr(GVariant) value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // Checked before iterating, because the format strings below must match the value's real type.
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE("a{sas}"))) {
        return unavailable(std::string("the owner of ") + kName + " offers OpenWindowsWithLocations of another type");
    }
    file_manager::ShownFolders shown;
    std::vector<std::string>& folders = shown.folders;
    GVariantIter windows;
    g_variant_iter_init(&windows, value);
    const gchar* window = nullptr;
    GVariantIter* locations = nullptr;
    // The "&" forms borrow strings from `value`, which outlives the loop. `locations` is a new
    // iterator for each window and has to be freed at the end of each round.
    while (g_variant_iter_next(&windows, "{&sas}", &window, &locations)) {
        const gchar* uri = nullptr;
        while (g_variant_iter_next(locations, "&s", &uri)) {
            g_autoptr(GFile) file = g_file_new_for_uri(uri);
            g_autofree gchar* path = g_file_get_path(file);
            if (path != nullptr) folders.emplace_back(path);
        }
        g_variant_iter_free(locations);
    }
    return shown;
}

}  // namespace tembrivol::platform
