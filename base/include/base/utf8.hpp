#pragma once
// Decoding UTF-8 one character at a time, for the parsers that split texts at Unicode white space
// and the glob matcher that works on characters rather than bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::utf8 {

// Length of the valid UTF-8 sequence starting at s[i] (i < s.size()), or 0 when it is not valid.
std::size_t sequence_length(std::string_view s, std::size_t i);

// The code point of the valid sequence of `len` bytes starting at s[i].
char32_t decode(std::string_view s, std::size_t i, std::size_t len);

// The Unicode White_Space property: tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t cp);

struct WhiteSpaceAt {
    std::size_t position;  // byte offset of the character
    std::size_t length;    // its length in bytes
};

// The first white-space character of a text; bytes that are not UTF-8 count as no white space.
std::optional<WhiteSpaceAt> find_white_space(std::string_view s);

// The code points of a text; false (and `out` unspecified) when the text is not valid UTF-8.
bool to_code_points(std::string_view s, std::u32string& out);

}  // namespace karvo::utf8
