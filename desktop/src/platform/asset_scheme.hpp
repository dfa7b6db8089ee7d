#pragma once
// The asset:// scheme: a page loads a local file by its path (asset://localhost/<path, percent-
// encoded>), such as a project's cover image, only when the file scope allows the path.

#include <webkit2/webkit2.h>

#include "services/file_scope.hpp"

namespace tembrivol::platform {

inline constexpr const char* kAssetScheme = "asset";

// `scope` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const services::FileScope& scope);

}  // namespace tembrivol::platform
