/*
 * Maps a request path to an answer: the single page, an asset with its type, or a 404. The last
 * segment decides first whether an asset is wanted at all; only then are the segments checked and
 * the caller's existence test asked. The code opens no file itself and keeps no state.
 */
#include "shell/app_assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tembrivol::shell {
namespace {

// The array size must equal the number of rows: a larger one would leave empty pairs, and a name
// ending in a dot would match one and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kMimeTypes{{
    {"html", "text/html"},  {"htm", "text/html"},         {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"css", "text/css"},    {"json", "application/json"}, {"map", "application/json"},  {"svg", "image/svg+xml"},
    {"png", "image/png"},   {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"}, {"ico", "image/x-icon"},      {"woff", "font/woff"},        {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},    {"otf", "font/otf"},          {"wasm", "application/wasm"}, {"txt", "text/plain"},
    {"mp4", "video/mp4"},
}};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_safe_asset_path(std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos ||
        relative.find('\\') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: "a/" reaches start 2, equal to
    // its size, and yields an empty segment. "a/b" ends with start 4.
    while (start <= relative.size()) {
        const auto end = std::min(relative.find('/', start), relative.size());
        const auto segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string_view mime_type_for(std::string_view asset) {
    const auto slash = asset.rfind('/');
    // Only the last segment is searched, so the dot in "v1.2/readme" does not count as an
    // extension.
    const auto name = slash == std::string_view::npos ? asset : asset.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), lower);
    for (const auto& [known, type] : kMimeTypes) {
        if (known == extension) return type;
    }
    return "application/octet-stream";
}

AssetAnswer answer_asset_request(std::string_view path, const std::function<bool(std::string_view asset)>& exists) {
    const AssetAnswer index{200, std::string(kIndexAsset), std::string(mime_type_for(kIndexAsset))};
    std::string_view relative = path;
    while (relative.starts_with('/')) relative.remove_prefix(1);
    const auto last_slash = relative.rfind('/');
    const auto last_segment = last_slash == std::string_view::npos ? relative : relative.substr(last_slash + 1);
    if (last_segment.find('.') == std::string_view::npos) {
        // A route of the single page, or a path that names no asset at all.
        return index;
    }
    // The path check comes first, so `exists` never sees a path such as "../x.js".
    if (!is_safe_asset_path(relative) || !exists(relative)) return AssetAnswer{404, "", "text/plain"};
    return AssetAnswer{200, std::string(relative), std::string(mime_type_for(relative))};
}

}  // namespace tembrivol::shell
