// Glob patterns: the input is a pattern, then texts, separated by NUL bytes. A pattern compiles or
// gives an error inside it; matching answers within the time limit for any pattern and text, and
// agrees with a plain exhaustive matcher over the compiled tokens.

#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "fuzz_check.hpp"
#include "karvo/glob.hpp"

using namespace karvo;

namespace {

using Token = GlobPattern::Token;
using Kind = Token::Kind;

bool is_separator(char32_t c) { return c == U'/' || c == U'\\'; }
char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool same_char(char32_t a, char32_t b) {
    if (is_separator(a) && is_separator(b)) return true;
    if (a < 0x80 && b < 0x80) return ascii_lower(a) == ascii_lower(b);
    return a == b;
}

bool in_set(const Token& token, char32_t c) {
    for (const auto& range : token.set) {
        if (range.single ? same_char(c, range.first) : (c >= range.first && c <= range.last)) return true;
        if (!range.single && c < 0x80 && is_ascii_letter(range.first) && is_ascii_letter(range.last) &&
            ascii_lower(c) >= ascii_lower(range.first) && ascii_lower(c) <= ascii_lower(range.last)) {
            return true;
        }
    }
    return false;
}

bool takes_one(const Token& token, char32_t c) {
    switch (token.kind) {
        case Kind::Char: return same_char(c, token.ch);
        case Kind::AnyChar: return true;
        case Kind::AnyWithin: return in_set(token, c);
        case Kind::AnyExcept: return !in_set(token, c);
        default: return false;
    }
}

// Every way of matching, remembered per (token, position): "*" takes any run, "**" an empty run,
// a run ending in a separator, or the rest of the text.
class ExhaustiveMatcher {
public:
    ExhaustiveMatcher(const std::vector<Token>& tokens, std::u32string_view text)
        : tokens_(tokens), text_(text), memo_((tokens.size() + 1) * (text.size() + 1), Unknown) {}

    bool matches() {
        // Filled from the end so that no recursion is needed.
        const std::size_t n = text_.size();
        for (std::size_t ti = tokens_.size() + 1; ti-- > 0;) {
            for (std::size_t pos = n + 1; pos-- > 0;) at(ti, pos) = solve(ti, pos) ? Yes : No;
        }
        return at(0, 0) == Yes;
    }

private:
    enum State : unsigned char { Unknown, Yes, No };
    State& at(std::size_t ti, std::size_t pos) { return memo_[ti * (text_.size() + 1) + pos]; }

    bool solve(std::size_t ti, std::size_t pos) {
        const std::size_t n = text_.size();
        if (ti == tokens_.size()) return pos == n;
        const Token& token = tokens_[ti];
        if (token.kind == Kind::AnySequence || token.kind == Kind::AnyRecursiveSequence) {
            const bool recursive = token.kind == Kind::AnyRecursiveSequence;
            for (std::size_t end = pos; end <= n; ++end) {
                if (recursive && end != pos && end != n && !is_separator(text_[end - 1])) continue;
                if (at(ti + 1, end) == Yes) return true;
            }
            return false;
        }
        return pos < n && takes_one(token, text_[pos]) && at(ti + 1, pos + 1) == Yes;
    }

    const std::vector<Token>& tokens_;
    std::u32string_view text_;
    std::vector<State> memo_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split_at_nul(fuzz::as_text(data, size));
    const auto pattern = GlobPattern::compile(parts[0]);
    if (!pattern) {
        FUZZ_CHECK(pattern.error().position < parts[0].size() + 1);
        FUZZ_CHECK(!pattern.error().message().empty());
        return 0;
    }
    FUZZ_CHECK(pattern->text() == parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const bool matched = pattern->matches(parts[i]);
        std::u32string chars;
        if (!utf8::to_code_points(parts[i], chars)) {
            FUZZ_CHECK(!matched);
            continue;
        }
        FUZZ_CHECK(matched == pattern->matches(std::u32string_view(chars)));
        // The exhaustive matcher's table grows with pattern times text.
        if ((pattern->tokens().size() + 1) * (chars.size() + 1) > 1'000'000) continue;
        FUZZ_CHECK(matched == ExhaustiveMatcher(pattern->tokens(), chars).matches());
    }
    return 0;
}
