#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "utils/lines.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

TEST(PathText, PathOrderComparesNamesAsBytesComponentByComponent) {
    // Each list is in path order; sorting a shuffled copy must give it back.
    const std::vector<std::vector<std::string>> orders = {
        // Upper case before lower case; a name before every longer name that begins with it.
        {"/w/B", "/w/a", "/w/ab", "/w/b"},
        // Component-wise: "a" and everything below it before "a.b", although "/" > "." as bytes.
        {"/w", "/w/a", "/w/a/z", "/w/a.b", "/w/a.b/c"},
        // Names compared as UTF-8 bytes: ASCII before any multi-byte character.
        {"/w/z", "/w/\xC3\xA9", "/w/\xE4\xB8\xAD"},
        // Repeated separators do not count.
        {"/w//a", "/w/b"},
    };
    for (const auto& expected : orders) {
        std::vector<std::string> sorted(expected.rbegin(), expected.rend());
        std::sort(sorted.begin(), sorted.end(), path_text::order_less);
        EXPECT_EQ(sorted, expected);
    }
    EXPECT_FALSE(path_text::order_less("/w/a", "/w//a"));
    EXPECT_FALSE(path_text::order_less("/w//a", "/w/a"));
}

TEST(PathText, PrefixesNamesAndJoins) {
    struct Case {
        std::string path;
        std::string base;
        std::optional<std::string> rest;
    };
    const std::vector<Case> cases = {
        {"/w/a/b.txt", "/w", "a/b.txt"},
        {"/w", "/w", ""},
        {"/w/", "/w", ""},
        {"/w/a", "/w/", "a"},
        {"/w//a/./b", "/w", "a/./b"},   // the raw rest, as the matcher sees it
        {"/wx/a", "/w", std::nullopt},  // a text prefix is not a path prefix
        {"/v/a", "/w", std::nullopt},
        {"/w", "/w/a", std::nullopt},
        {"w/a", "/w", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rest = path_text::strip_prefix(c.path, c.base);
        EXPECT_EQ(rest ? std::optional<std::string>(*rest) : std::nullopt, c.rest) << c.path << " below " << c.base;
    }

    EXPECT_EQ(path_text::file_name("/w/a/b.txt"), "b.txt");
    EXPECT_EQ(path_text::file_name("/w/a/"), "a");
    EXPECT_EQ(path_text::file_name("/w/a/."), "a");
    EXPECT_EQ(path_text::file_name("/"), std::nullopt);
    EXPECT_EQ(path_text::file_name(""), std::nullopt);
    EXPECT_EQ(path_text::file_name("/w/.."), std::nullopt);
    EXPECT_EQ(path_text::file_name("."), std::nullopt);

    EXPECT_TRUE(path_text::equal("/w/.karvo", "/w//.karvo/"));
    EXPECT_FALSE(path_text::equal("/w/.karvo", "/w/.KARVO"));

    EXPECT_EQ(path_text::join("/w", "a b"), "/w/a b");
    EXPECT_EQ(path_text::join("/w/", "a"), "/w/a");
    EXPECT_EQ(path_text::join("", "a"), "a");
}

// The comparisons take shortcuts on the text (a shared beginning, a base that is a text prefix, the
// name read from the end); on any path they must answer what a walk of the components answers.
TEST(PathText, ShortcutsAnswerAsTheComponentWalk) {
    const auto components = [](std::string_view path) {
        std::vector<path_text::Component> out;
        path_text::ComponentCursor cursor(path);
        while (const auto c = cursor.next()) out.push_back(*c);
        return out;
    };
    const auto walked_name = [&](std::string_view path) -> std::optional<std::string_view> {
        const auto all = components(path);
        if (all.empty() || all.back().kind != path_text::ComponentKind::Normal) return std::nullopt;
        return all.back().text;
    };
    const auto walked_rest = [](std::string_view path, std::string_view base) -> std::optional<std::string_view> {
        path_text::ComponentCursor cp(path);
        path_text::ComponentCursor cb(base);
        while (const auto b = cb.next()) {
            const auto p = cp.next();
            if (!p || *p != *b) return std::nullopt;
        }
        return cp.rest();
    };
    const std::vector<std::string> pieces = {"/", "//", ".", "..", "a", "a.", "b", "ab", "/."};
    std::mt19937 random(20261217);
    const auto make = [&] {
        std::string path;
        for (auto n = random() % 7; n > 0; --n) path += pieces[random() % pieces.size()];
        return path;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string base = make();
        // Often a path below the base's text, so that the shortcuts are taken.
        const std::string path = random() % 2 == 0 ? base + make() : make();
        EXPECT_EQ(path_text::equal(path, base), components(path) == components(base)) << path << " ~ " << base;
        EXPECT_EQ(path_text::file_name(path), walked_name(path)) << path;
        EXPECT_EQ(path_text::strip_prefix(path, base), walked_rest(path, base)) << path << " below " << base;
    }
}

TEST(Lines, LineFeedsEndLinesAndOnlyACarriageReturnBeforeOneIsDropped) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a\rb\r"}},
        {"a\r\r\n", {"a\r"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for_each_line(c.text, [&](std::string_view line) { got.emplace_back(line); });
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

}  // namespace
}  // namespace karvo
