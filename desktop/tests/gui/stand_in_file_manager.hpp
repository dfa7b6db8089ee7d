#pragma once
// A file manager as the session bus sees it: it owns org.freedesktop.FileManager1 and reports the
// locations of its open windows, as GNOME Files does. Its calls are served by the main context of
// the thread that made it, so that thread keeps iterating while a watcher reads it.

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

namespace tembrivol::gui_test {

constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <property name="OpenWindowsWithLocations" type="a{sas}" access="read"/>
  </interface>
</node>)";

// The file managers that own the name but offer only the methods of the interface.
constexpr const char* kIntrospectionWithoutProperty = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

class StandInFileManager {
public:
    explicit StandInFileManager(const char* introspection = kIntrospection) {
        // A connection of its own, so that two stand-ins can hold the same object path.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        bus_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable{
            nullptr,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
               gpointer data) -> GVariant* { return static_cast<StandInFileManager*>(data)->locations(); },
            nullptr,
            {}};
        registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0],
                                                          &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
    }
    ~StandInFileManager() {
        stop();
        g_dbus_connection_unregister_object(bus_, registration_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }

    void run() { name_call("RequestName", "(su)", 0); }
    void stop() { name_call("ReleaseName", "(s)"); }

    // Window id -> location URIs, in this order.
    std::vector<std::pair<std::string, std::vector<std::string>>> windows;

private:
    GVariant* locations() {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sas}"));
        for (const auto& [window, uris] : windows) {
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
            for (const auto& uri : uris) g_variant_builder_add(&list, "s", uri.c_str());
            g_variant_builder_add(&builder, "{sas}", window.c_str(), &list);
        }
        return g_variant_builder_end(&builder);
    }

    void name_call(const char* method, const char* type, guint flags = 0) {
        GVariant* arguments = std::string(type) == "(su)" ? g_variant_new("(su)", "org.freedesktop.FileManager1", flags)
                                                          : g_variant_new("(s)", "org.freedesktop.FileManager1");
        GVariant* reply =
            g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply != nullptr) g_variant_unref(reply);
    }

    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
};

}  // namespace tembrivol::gui_test
