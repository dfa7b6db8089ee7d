#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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
