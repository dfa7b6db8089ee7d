/*
 * Checks how a request path is mapped to an embedded asset and how an asset's name gives its MIME
 * type. The first test passes answer_asset_request a small set of names through a callback, so it
 * needs no real assets; the second calls mime_type_for directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/app_assets.hpp"

namespace tembrivol::shell {
namespace {

TEST(AppAssets, RoutesGetThePageAssetsThemselvesAndMissingOrUnsafeAssets404) {
    // The names carry no leading slash, unlike the request paths. std::less<> lets the set be
    // searched with a string_view without building a string.
    const std::set<std::string, std::less<>> embedded = {
        "index.html",     "assets/index-4f1a.js", "assets/index-9c2b.css", "locales/zh-CN/translation.json",
        "icons/logo.svg", "favicon.ico",          "assets/font.WOFF2"};
    const auto exists = [&](std::string_view asset) { return embedded.contains(asset); };
    const AssetAnswer index{200, "index.html", "text/html"};
    const AssetAnswer missing{404, "", "text/plain"};
    struct Case {
        std::string path;
        AssetAnswer answer;
    };
    // Page routes such as "/login" get index.html with 200, while a missing file under assets or
    // locales gets 404 and not the page. "/assets/../index.html" is refused although index.html
    // exists. A doubled slash is accepted at the start but not inside the path.
    const std::vector<Case> cases = {
        {"/", index},
        {"", index},
        {"/index.html", index},
        {"/project/" + std::string(64, 'a'), index},
        {"/mini/simplified-project", index},
        {"/entry", index},
        {"/compare-commit", index},
        {"/login", index},
        {"/assets/index-4f1a.js", {200, "assets/index-4f1a.js", "text/javascript"}},
        {"/assets/index-9c2b.css", {200, "assets/index-9c2b.css", "text/css"}},
        {"/locales/zh-CN/translation.json", {200, "locales/zh-CN/translation.json", "application/json"}},
        {"/icons/logo.svg", {200, "icons/logo.svg", "image/svg+xml"}},
        {"/favicon.ico", {200, "favicon.ico", "image/x-icon"}},
        {"/assets/font.WOFF2", {200, "assets/font.WOFF2", "font/woff2"}},
        {"//assets/index-4f1a.js", {200, "assets/index-4f1a.js", "text/javascript"}},
        {"/assets/missing.js", missing},
        {"/locales/fr-FR/translation.json", missing},
        {"/assets/../index.html", missing},
        {"/./index.html", missing},
        {"/assets//index-4f1a.js", missing},
        {"/assets\\index-4f1a.js", missing},
        {"/..", missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_asset_request(c.path, exists), c.answer) << c.path;
    }
}

TEST(AppAssets, TypesComeFromTheTableWithScriptsAsTextJavascript) {
    EXPECT_EQ(mime_type_for("a.js"), "text/javascript");
    EXPECT_EQ(mime_type_for("a.mjs"), "text/javascript");
    EXPECT_EQ(mime_type_for("a/b.HTML"), "text/html");
    EXPECT_EQ(mime_type_for("image.png"), "image/png");
    EXPECT_EQ(mime_type_for("anim.json"), "application/json");
    // Only the last extension counts, and ".gz" falls back to the general type. In "dir.js/file"
    // the dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(mime_type_for("archive.tar.gz"), "application/octet-stream");
    EXPECT_EQ(mime_type_for("noextension"), "application/octet-stream");
    EXPECT_EQ(mime_type_for("dir.js/file"), "application/octet-stream");
}

}  // namespace
}  // namespace tembrivol::shell
