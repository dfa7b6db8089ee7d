/*
 * Checks the pattern language of the ignore rules by compiling patterns with GlobPattern::compile
 * and matching them against whole texts. Two tables pin the matching rules and the exact messages
 * for patterns that do not compile. A last test bounds the time of a pattern whose many stars
 * could be split over the text in a huge number of ways.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "karvo/glob.hpp"

namespace karvo {
namespace {

TEST(GlobPattern, MatchesWithTheIgnoreSettings) {
    struct Case {
        std::string pattern;
        std::string text;
        bool matches;
    };
    const std::vector<Case> cases = {
        // Anchored at both ends.
        {"a", "a", true},
        {"a", "ab", false},
        {"a", "ba", false},
        {"", "", true},
        {"", "a", false},
        // ASCII letters in either case; other characters must be equal.
        {"*.log", "report.LOG", true},
        {"*.LOG", "a.log", true},
        {"\xC3\xA9", "\xC3\x89", false},
        {"~$*", "~$report.docx", true},
        {"~$*", "report.docx", false},
        // "*", "?" and brackets cross separators; a leading "." needs no literal match.
        {"build*", "build/a.txt", true},
        {"build", "build/a.txt", false},
        {"a?b", "a/b", true},
        {"a[/]b", "a/b", true},
        {"*", ".hidden", true},
        {"?hidden", ".hidden", true},
        {"*.tmp", "a.tmp", true},
        {" *.tmp", "a.tmp", false},
        {"*x*", "a/b/x/c", true},
        // Slash and backslash match each other, in the pattern as in brackets.
        {"docs/*.md", "docs\\x.md", true},
        {"docs\\*.md", "docs/x.md", true},
        {"[\\]", "/", true},
        // "?" is exactly one character, a multi-byte one included.
        {"?", "\xE4\xB8\xAD", true},
        {"??", "\xE4\xB8\xAD", false},
        // "**" spans whole components only.
        {"**/x", "x", true},
        {"**/x", "a/b/x", true},
        {"**/x", "ax", false},
        {"**/x", "a/bx", false},
        {"a/**", "a/b/c", true},
        {"a/**", "a", false},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "a/xb", false},
        {"**", "anything/at/all", true},
        {"a/**/**/b", "a/x/b", true},
        {"**/*.md", "docs/x.md", true},
        {"**\\*.md", "docs/x.md", true},
        // Sets and ranges; inside brackets everything is literal.
        {"[abc]", "B", true},
        {"[a-c]", "B", true},
        {"[A-C]", "b", true},
        {"[a-c]", "d", false},
        {"[!a-c]", "d", true},
        {"[!a-c]", "B", false},
        {"[]]", "]", true},
        {"[!]]", "a", true},
        {"[!]]", "]", false},
        {"[*]", "*", true},
        {"[*]", "a", false},
        {"[?]x", "ax", false},
        {"[-a]", "-", true},
        {"[a-]", "-", true},
        {"[0-9]", "5", true},
        {"[!0-9]", "/", true},
        // Case is ignored in ranges only between two letters.
        {"[!-@]", "a", true},
        {"[Z-a]", "_", true},
        {"[Z-a]", "z", false},
    };
    for (const auto& c : cases) {
        auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
    }
    // A text that is not valid UTF-8 matches nothing, not even a lone star.
    EXPECT_FALSE(GlobPattern::compile("*")->matches(std::string_view("a\xFF", 2)));
}

TEST(GlobPattern, SyntaxErrorsNameTheirPosition) {
    struct Case {
        std::string pattern;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[", "Pattern syntax error near position 0: invalid range pattern"},
        {"a[", "Pattern syntax error near position 1: invalid range pattern"},
        {"[]", "Pattern syntax error near position 0: invalid range pattern"},
        {"[!", "Pattern syntax error near position 0: invalid range pattern"},
        {"[!]", "Pattern syntax error near position 0: invalid range pattern"},
        {"x[ab", "Pattern syntax error near position 1: invalid range pattern"},
        {"\xE4\xB8\xAD[", "Pattern syntax error near position 1: invalid range pattern"},  // characters, not bytes
        {"***", "Pattern syntax error near position 0: wildcards are either regular `*` or recursive `**`"},
        {"a/***", "Pattern syntax error near position 2: wildcards are either regular `*` or recursive `**`"},
        {"a**", "Pattern syntax error near position 0: recursive wildcards must form a single path component"},
        {"**a", "Pattern syntax error near position 2: recursive wildcards must form a single path component"},
        {"x/**y", "Pattern syntax error near position 4: recursive wildcards must form a single path component"},
    };
    for (const auto& c : cases) {
        auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_FALSE(pattern) << c.pattern;
        EXPECT_EQ(pattern.error().message(), c.message) << c.pattern;
    }
}

TEST(GlobPattern, ManyStarsAgainstALongTextStayFast) {
    // A matcher that went back to every earlier star after a mismatch would try the ways to share
    // out 20000 letters among all the stars, which would never finish in practice.
    const auto pattern = GlobPattern::compile("*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(pattern);
    const std::string text(20000, 'a');
    const auto start = std::chrono::steady_clock::now();
    // The first two texts fail only at the very end, the worst case for backtracking. The third
    // shows that the quick answer is not simply a refusal.
    EXPECT_FALSE(pattern->matches(text));
    EXPECT_FALSE(pattern->matches(text + "c"));
    EXPECT_TRUE(pattern->matches(text + "b"));
    // The limit covers all three matches together, measured on a clock that does not jump when the
    // system time is set.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace karvo
