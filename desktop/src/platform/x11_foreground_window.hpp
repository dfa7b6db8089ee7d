#pragma once
// The window in front on X11: the root window's _NET_ACTIVE_WINDOW, its class (WM_CLASS) and title
// (_NET_WM_NAME, else WM_NAME). Over a connection of its own (XCB), so that errors such as a window
// that vanished meanwhile come back with the request and nothing is shared with the toolkit.

#include <string>

#include "file_manager/foreground_folder_watcher.hpp"

typedef struct xcb_connection_t xcb_connection_t;

namespace tembrivol::platform {

class X11ForegroundWindow final : public file_manager::ForegroundWindowSource {
public:
    // Connects to $DISPLAY; without a display every answer is "".
    X11ForegroundWindow();
    ~X11ForegroundWindow() override;
    X11ForegroundWindow(const X11ForegroundWindow&) = delete;
    X11ForegroundWindow& operator=(const X11ForegroundWindow&) = delete;

    std::string file_manager_title() override;

    // Whether a window class names a file manager (GNOME Files, Nemo, Dolphin, Caja, Thunar,
    // PCManFM), compared without letter case.
    static bool is_file_manager_class(const std::string& window_class);

private:
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
};

}  // namespace tembrivol::platform
