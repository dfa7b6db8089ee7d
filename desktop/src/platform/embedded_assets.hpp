#pragma once
// The files compiled into the executable: the web interface and the icons.

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace tembrivol::platform {

inline constexpr std::string_view kInterfaceRoot = "/com/quavelt/tembrivol-lite/ui/";
inline constexpr std::string_view kIconsRoot = "/com/quavelt/tembrivol-lite/";

// The file's bytes, or nullptr when it is not embedded. `asset` is relative to the root.
GBytes* lookup_interface_asset(std::string_view asset);
// `icon` as the configuration names it, "icons/32x32.png".
GBytes* lookup_icon(std::string_view icon);

}  // namespace tembrivol::platform
