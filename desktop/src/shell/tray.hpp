#pragma once
// The notification-area icon with its text menu, as a plain model, and what can be changed on the
// live tray.

#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

struct TrayMenuEntry {
    // Empty for a separator.
    std::string id;
    std::string label;
    bool enabled = true;
    bool is_separator() const { return id.empty(); }
    bool operator==(const TrayMenuEntry&) const = default;
};

struct TrayMenu {
    // Resource path of the icon image inside the embedded assets.
    std::string icon;
    std::vector<TrayMenuEntry> entries;
};

struct TrayEvent {
    enum class Kind {
        // The icon's primary activation: a left click where the tray reports one. The
        // notification-item trays of Linux desktops open the menu on a left click and report
        // only a middle click as activation.
        IconActivated,
        MenuItem,
        // Right and double clicks and anything else a tray may report.
        Other,
    };
    Kind kind = Kind::Other;
    // The menu item's id, for MenuItem.
    std::string item_id;
};

// May be called from any thread, like WindowHost.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // Sets the item's enabled state; an id that names no item changes nothing.
    virtual commands::TextResult<void> set_item_enabled(const std::string& id, bool enabled) = 0;
};

}  // namespace tembrivol::shell
