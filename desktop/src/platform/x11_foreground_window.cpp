/*
 * Reads the title of the active window over its own X connection, provided the window belongs to a
 * known file manager and is viewable. file_manager_title goes from the root window to the active
 * window, its class names, its map state and then its title; a step that fails gives an empty
 * string. The requests wait for their replies, so a call blocks for several round trips to the X
 * server.
 */
#include "platform/x11_foreground_window.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace tembrivol::platform {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

// The property's bytes, or nullopt when it is missing or of another type.
std::optional<std::string> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type) {
    // The length counts units of four bytes, so up to 16,384 bytes are read and a longer value is
    // cut.
    auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<std::string> value;
    // A missing property is reported with type none, which differs from the requested type and
    // leaves the result empty.
    if (reply->type == type && reply->format == 8) {
        value = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    } else if (reply->type == type && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        // Only the first 32-bit item is kept, enough for a single window id.
        value = std::string(static_cast<const char*>(xcb_get_property_value(reply)), 4);
    }
    std::free(reply);
    return value;
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

}  // namespace

X11ForegroundWindow::X11ForegroundWindow() {
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection_)) {
        // xcb returns a connection object even on failure, and it must still be released.
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) root_ = screens.data->root;
}

X11ForegroundWindow::~X11ForegroundWindow() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

bool X11ForegroundWindow::is_file_manager_class(const std::string& window_class) {
    constexpr std::array<std::string_view, 7> kClasses{
        "org.gnome.nautilus", "nautilus", "nemo", "dolphin", "caja", "thunar", "pcmanfm"};
    const std::string name = lower(window_class);
    return std::ranges::find(kClasses, name) != kClasses.end();
}

std::string X11ForegroundWindow::file_manager_title() {
    if (connection_ == nullptr || root_ == 0) return "";
    const auto active = property(connection_, root_, atom(connection_, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active || active->size() != 4) return "";
    // Copied bytewise because the string's buffer need not be aligned for a window id.
    xcb_window_t window = 0;
    std::copy_n(active->data(), 4, reinterpret_cast<char*>(&window));
    if (window == 0) return "";

    // WM_CLASS holds the instance name and the class name, each ended by a NUL.
    const auto classes = property(connection_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!classes) return "";
    bool file_manager = false;
    // For "nautilus", NUL, "Nautilus", NUL the first name ends at 8 and the next starts at 9. If
    // the last NUL is missing, min turns npos into the size. One matching name is enough.
    for (std::size_t start = 0; start < classes->size();) {
        const auto end = std::min(classes->find('\0', start), classes->size());
        file_manager = file_manager || is_file_manager_class(classes->substr(start, end - start));
        start = end + 1;
    }
    if (!file_manager) return "";

    auto attributes_cookie = xcb_get_window_attributes(connection_, window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, attributes_cookie, nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) return "";

    // The UTF-8 title is preferred; the older WM_NAME is read only when it is missing, so a
    // present but empty title is returned as it is.
    if (auto title =
            property(connection_, window, atom(connection_, "_NET_WM_NAME"), atom(connection_, "UTF8_STRING"))) {
        return *title;
    }
    return property(connection_, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).value_or("");
}

}  // namespace tembrivol::platform
