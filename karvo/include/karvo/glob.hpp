#pragma once
// The glob patterns of ignore rules. Syntax: "?" one character, "*" any run of characters, "**" any
// number of whole path components (only as a component of its own), "[...]" one character of a set
// or range, "[!...]" one character outside it; inside brackets every character is literal. There is
// no escape character. Matching is anchored at both ends; ASCII letters match either case, "*", "?"
// and brackets also match separators, a leading "." needs no literal match, and "/" and "\" match
// each other.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

struct GlobError {
    std::size_t position;     // in characters, from 0
    std::string_view reason;  // for example "invalid range pattern"
    // "Pattern syntax error near position N: reason".
    std::string message() const;
};

class GlobPattern {
public:
    static std::expected<GlobPattern, GlobError> compile(std::string_view pattern);

    // Whether the whole text matches; a text that is not valid UTF-8 matches nothing.
    bool matches(std::string_view text) const;
    // The same for a text already decoded into code points.
    bool matches(std::u32string_view text) const;

    const std::string& text() const { return text_; }

    struct CharRange {
        char32_t first;
        char32_t last;  // equal to `first` for a single character
        bool single;
    };
    struct Token {
        enum class Kind : unsigned char { Char, AnyChar, AnySequence, AnyRecursiveSequence, AnyWithin, AnyExcept };
        Kind kind;
        char32_t ch = 0;               // Char
        std::vector<CharRange> set{};  // AnyWithin, AnyExcept
    };
    // The compiled form, in pattern order.
    const std::vector<Token>& tokens() const { return tokens_; }

private:
    std::string text_;
    std::vector<Token> tokens_;
    // Tokens after the last "*" or "**" (all of them when there is none): each takes exactly one
    // character at the end of the text, which rejects most texts before any backtracking.
    std::size_t fixed_tail_ = 0;
    bool has_sequence_ = false;
};

}  // namespace karvo
