#pragma once
// How the embedded interface is served on the app:// scheme: an asset by its path with a type
// from a fixed table, the single page for every route, 404 for an asset that is not there.

#include <functional>
#include <string>
#include <string_view>

namespace tembrivol::shell {

inline constexpr std::string_view kAppScheme = "app";
// Every window's page is app://localhost followed by its route.
inline constexpr std::string_view kAppOrigin = "app://localhost";
inline constexpr std::string_view kIndexAsset = "index.html";

// The page's content security policy is made with the hosted services (hosted_services.hpp).

struct AssetAnswer {
    int status = 200;
    // The asset's path relative to the interface's root ("index.html", "assets/x.js"); empty for
    // 404.
    std::string asset;
    std::string mime_type;
    bool operator==(const AssetAnswer&) const = default;
};

// `path` is the request's decoded path ("/", "/project/abc", "/assets/x.js"). A path whose last
// segment has a dot asks for an asset; any other path is a route of the page. A path with an
// empty, "." or ".." segment, a backslash or a NUL is never an asset.
AssetAnswer answer_asset_request(std::string_view path, const std::function<bool(std::string_view asset)>& exists);

// The type served for an asset, by its extension (letter case ignored);
// "application/octet-stream" for an extension not in the table.
std::string_view mime_type_for(std::string_view asset);

}  // namespace tembrivol::shell
