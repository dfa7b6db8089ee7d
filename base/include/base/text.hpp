#pragma once
// Small text helpers shared by the error type, the logging layout and the record parsers.

#include <string>
#include <string_view>

namespace karvo::text {

// A text in its diagnostic form: double quotes, backslash before quote and backslash, escapes for
// control characters (\n \r \t \0, \u{1b} for the others); bytes that are not UTF-8 as \xNN.
std::string quoted(std::string_view s);

// The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

bool is_valid_utf8(std::string_view s);

// Lower-case 64-digit hexadecimal form of bytes.
std::string to_hex(const unsigned char* bytes, std::size_t n);

// Trims ASCII white space (and the Unicode white space a text editor may add) at both ends.
std::string_view trim(std::string_view s);

}  // namespace karvo::text
