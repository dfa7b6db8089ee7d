#pragma once
// The tray as a notification item (libayatana-appindicator3). Such trays open the menu on a left
// click and report only a middle click, as activation of one chosen menu item: that item is
// "Full Mode", so a middle click opens full mode.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "platform/main_thread.hpp"
#include "shell/tray.hpp"

typedef struct _AppIndicator AppIndicator;

namespace tembrivol::platform {

class AppIndicatorTray final : public shell::TrayHost {
public:
    using Handler = std::function<void(const shell::TrayEvent& event)>;

    explicit AppIndicatorTray(const MainThread& main) : main_(main) {}
    ~AppIndicatorTray() override;
    AppIndicatorTray(const AppIndicatorTray&) = delete;
    AppIndicatorTray& operator=(const AppIndicatorTray&) = delete;

    // Shows the icon with this menu; events go to `handler` on the main thread. Main thread only.
    void create(const shell::TrayMenu& menu, Handler handler);

    commands::TextResult<void> set_item_enabled(const std::string& id, bool enabled) override;

    // The menu's items by id, for tests; main thread only.
    GtkWidget* item(const std::string& id) const;

private:
    struct Activation {
        AppIndicatorTray* tray;
        std::string id;
    };

    const MainThread& main_;
    AppIndicator* indicator_ = nullptr;
    GtkWidget* menu_ = nullptr;
    std::map<std::string, GtkWidget*> items_;
    Handler handler_;
};

}  // namespace tembrivol::platform
