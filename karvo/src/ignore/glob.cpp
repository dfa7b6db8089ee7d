/*
 * Compiles a glob pattern into a list of tokens and matches whole texts against it, code point by
 * code point. Compiling also counts the tokens after the last "*" or "**", so that matching can
 * compare the end of the text first and reject most misfits before it starts to backtrack. Both
 * steps share one idea of equality: "/" equals "\", and ASCII letters match in either case. A
 * compiled pattern is not changed by matching.
 */
#include "karvo/glob.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/utf8.hpp"

namespace karvo {
namespace {

using Kind = GlobPattern::Token::Kind;

constexpr std::string_view kErrorWildcards = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kErrorRecursiveWildcards = "recursive wildcards must form a single path component";
constexpr std::string_view kErrorInvalidRange = "invalid range pattern";

bool is_separator(char32_t c) { return c == U'/' || c == U'\\'; }
bool is_ascii(char32_t c) { return c < 0x80; }
// 32 is the distance from "A" (65) to "a" (97); letters outside ASCII are left as they are.
char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool chars_equal(char32_t a, char32_t b) {
    if (is_separator(a) && is_separator(b)) return true;
    if (is_ascii(a) && is_ascii(b)) return ascii_lower(a) == ascii_lower(b);
    return a == b;
}

bool in_set(const std::vector<GlobPattern::CharRange>& set, char32_t c) {
    for (const auto& range : set) {
        if (range.single) {
            if (chars_equal(c, range.first)) return true;
            continue;
        }
        // Letter case is ignored only for ranges between two letters, where it has a meaning.
        if (is_ascii(c) && is_ascii_letter(range.first) && is_ascii_letter(range.last)) {
            const char32_t lower = ascii_lower(c);
            if (lower >= ascii_lower(range.first) && lower <= ascii_lower(range.last)) return true;
        }
        // Letter ranges get here too, for what lies between the two alphabets: "[A-z]" takes "_"
        // (95) by plain code point order.
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

// A "-" forms a range only with a character on both sides: "a-c-e" gives the range a to c, then
// "-" and "e" as single characters, and "a-" gives two singles.
std::vector<GlobPattern::CharRange> parse_set(std::u32string_view s) {
    std::vector<GlobPattern::CharRange> set;
    for (std::size_t i = 0; i < s.size();) {
        if (i + 3 <= s.size() && s[i + 1] == U'-') {
            set.push_back({s[i], s[i + 2], false});
            i += 3;
        } else {
            set.push_back({s[i], s[i], true});
            i += 1;
        }
    }
    return set;
}

bool token_matches(const GlobPattern::Token& token, char32_t c) {
    switch (token.kind) {
        // Separators are not special here, so "?" takes a "/" as well.
        case Kind::AnyChar: return true;
        case Kind::Char: return chars_equal(c, token.ch);
        case Kind::AnyWithin: return in_set(token.set, c);
        case Kind::AnyExcept: return !in_set(token.set, c);
        case Kind::AnySequence:
        // A sequence has no single character to compare; matches handles it before asking, and the
        // fixed tail contains none.
        case Kind::AnyRecursiveSequence: break;
    }
    return false;
}

bool is_sequence(const GlobPattern::Token& token) {
    return token.kind == Kind::AnySequence || token.kind == Kind::AnyRecursiveSequence;
}

std::u32string decode_lossy(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8::sequence_length(s, i);
        if (len == 0) {
            // Each undecodable byte becomes one replacement character, so a pattern that is not
            // valid UTF-8 still compiles.
            out.push_back(U'\uFFFD');
            ++i;
        } else {
            out.push_back(utf8::decode(s, i, len));
            i += len;
        }
    }
    return out;
}

}  // namespace

std::string GlobError::message() const {
    return fmt::format("Pattern syntax error near position {}: {}", position, reason);
}

// Error positions count code points, not bytes. There is no escape character, since a backslash is
// a separator; a literal "*" is written "[*]".
std::expected<GlobPattern, GlobError> GlobPattern::compile(std::string_view pattern) {
    const std::u32string chars = decode_lossy(pattern);
    const std::size_t n = chars.size();
    GlobPattern out;
    out.text_ = std::string(pattern);
    std::vector<Token>& tokens = out.tokens_;
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == U'?') {
            tokens.push_back({Kind::AnyChar});
            ++i;
        } else if (c == U'*') {
            const std::size_t start = i;
            while (i < n && chars[i] == U'*') ++i;
            const std::size_t count = i - start;
            if (count > 2) return std::unexpected(GlobError{start, kErrorWildcards});
            if (count == 1) {
                tokens.push_back({Kind::AnySequence});
                continue;
            }
            // "**" must be a whole component: at the start or after a separator, and at the end or
            // before one (which it then takes in).
            if (start != 0 && !is_separator(chars[start - 1])) {
                return std::unexpected(GlobError{start - 1, kErrorRecursiveWildcards});
            }
            if (i < n && is_separator(chars[i])) {
                ++i;
            } else if (i != n) {
                return std::unexpected(GlobError{i, kErrorRecursiveWildcards});
            }
            if (tokens.empty() || tokens.back().kind != Kind::AnyRecursiveSequence) {
                tokens.push_back({Kind::AnyRecursiveSequence});
            }
        } else if (c == U'[') {
            // The first character after "[" (or "[!") is always part of the set, so "[]]" is the
            // set of "]"; the set ends at the next "]" after it.
            const bool negated = i + 1 < n && chars[i + 1] == U'!';
            const std::size_t first = i + (negated ? 2 : 1);
            const std::size_t search_from = first + 1;
            const std::size_t close =
                search_from < n ? std::u32string_view(chars).find(U']', search_from) : std::u32string_view::npos;
            // "[]" and "[!]" end up here too, because their only "]" counts as a member of the set
            // and nothing closes it.
            if (close == std::u32string_view::npos) return std::unexpected(GlobError{i, kErrorInvalidRange});
            tokens.push_back({negated ? Kind::AnyExcept : Kind::AnyWithin, 0,
                              parse_set(std::u32string_view(chars).substr(first, close - first))});
            i = close + 1;
        } else {
            tokens.push_back({Kind::Char, c});
            ++i;
        }
    }
    const auto last_sequence = std::find_if(tokens.rbegin(), tokens.rend(), is_sequence);
    out.has_sequence_ = last_sequence != tokens.rend();
    // The distance from the end is the number of single-character tokens after the last sequence:
    // 4 for "*.txt". Without a sequence it is the number of all tokens.
    out.fixed_tail_ = static_cast<std::size_t>(last_sequence - tokens.rbegin());
    return out;
}

bool GlobPattern::matches(std::string_view text) const {
    std::u32string chars;
    // Text that is not valid UTF-8 matches no pattern, not even "*".
    if (!utf8::to_code_points(text, chars)) return false;
    return matches(std::u32string_view(chars));
}

// Backtracking to the most recent "*" or "**" only: once that sequence has tried every length up to
// the end of the text, no earlier sequence can do better, so the match costs at most text length
// times pattern length steps and no recursion. "**" only ends right after a separator.
bool GlobPattern::matches(std::u32string_view text) const {
    const std::size_t n = text.size();
    // Each tail token takes exactly one character, so shorter text cannot match, and without a
    // sequence the lengths must be equal.
    if (n < fixed_tail_ || (!has_sequence_ && n != fixed_tail_)) return false;
    for (std::size_t k = 1; k <= fixed_tail_; ++k) {
        if (!token_matches(tokens_[tokens_.size() - k], text[n - k])) return false;
    }
    std::size_t ti = 0;
    std::size_t pos = 0;
    std::size_t star = tokens_.size();  // none yet
    std::size_t star_end = 0;           // how far the latest sequence reaches
    while (true) {
        if (ti < tokens_.size()) {
            const Token& token = tokens_[ti];
            if (is_sequence(token)) {
                // A sequence starts out empty and replaces the earlier one as the place to return
                // to.
                star = ti;
                star_end = pos;
                ++ti;
                continue;
            }
            // Making the sequence longer would leave even less text for the same tokens, so there
            // is no point in backtracking.
            if (pos == n) return false;
            if (token_matches(token, text[pos])) {
                ++ti;
                ++pos;
                continue;
            }
        } else if (pos == n) {
            return true;
        }
        if (star == tokens_.size()) return false;
        const bool recursive = tokens_[star].kind == Kind::AnyRecursiveSequence;
        bool resumed = false;
        while (star_end < n) {
            const char32_t c = text[star_end++];
            if (recursive && !is_separator(c)) continue;
            resumed = true;
            break;
        }
        if (!resumed) {
            // The sequence took the rest of the text: what follows it must match nothing.
            return std::all_of(tokens_.begin() + static_cast<std::ptrdiff_t>(star) + 1, tokens_.end(), is_sequence);
        }
        ti = star + 1;
        pos = star_end;
    }
}

}  // namespace karvo
