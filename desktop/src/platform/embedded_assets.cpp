#include "platform/embedded_assets.hpp"

// Made by glib-compile-resources from the built interface (or its stand-in) and the icons.
extern "C" GResource* tembrivol_assets_get_resource(void);

namespace tembrivol::platform {
namespace {

GBytes* lookup(std::string_view root, std::string_view name) {
    const std::string path = std::string(root) + std::string(name);
    return g_resource_lookup_data(tembrivol_assets_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

}  // namespace

GBytes* lookup_interface_asset(std::string_view asset) { return lookup(kInterfaceRoot, asset); }

GBytes* lookup_icon(std::string_view icon) { return lookup(kIconsRoot, icon); }

}  // namespace tembrivol::platform
