/*
 * Handles byte strings that may or may not be UTF-8. One strict decoder step,
 * utf8_sequence_length, decides what counts as a valid sequence, and quoting, lossy conversion,
 * validation and trimming all advance by the length it returns. A result of 0 means an invalid
 * byte, and each caller settles what to do with it: escape it, replace it, reject the text or
 * stop.
 */
#include "karvo/text.hpp"

#include <cstdint>

namespace karvo::text {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len;
    // Smallest code point that needs this length. Overlong forms fall below it: C0 80 decodes to
    // 0, under 0x80, and is refused.
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) { len = 2; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
    else return 0;
    // Must come before the loop, which reads len - 1 bytes past s[i].
    if (i + len > s.size()) return 0;
    // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3
    // and 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
    std::uint32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates are refused even when their three bytes are well formed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Checks nothing itself: `len` must be the nonzero result of utf8_sequence_length for the same
// position.
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (len == 1) return b0;
    std::uint32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool is_unicode_space(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8_sequence_length(s, i);
        if (len == 0) {
            const auto b = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            // Moves on by one byte only, so a valid sequence right after the bad byte is still
            // recognised.
            ++i;
            continue;
        }
        if (len == 1) {
            const char c = s[i];
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                        const auto b = static_cast<unsigned char>(c);
                        out += "\\u{";
                        if (b >= 0x10) out += kHex[b >> 4];
                        out += kHex[b & 0xF];
                        out += '}';
                    } else {
                        out += c;
                    }
            }
        } else {
            out.append(s.substr(i, len));
        }
        i += len;
    }
    out += '"';
    return out;
}

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8_sequence_length(s, i);
        if (len == 0) {
            // U+FFFD, once per invalid byte and not per broken sequence: a cut-off E2 82 gives two
            // of them.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8_sequence_length(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string to_hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // High half first, so byte 0x0A gives "0a".
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    return out;
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t len = utf8_sequence_length(s, begin);
        // An invalid byte is no space and ends the trimming, so it stays in the result.
        if (len == 0 || !is_unicode_space(decode(s, begin, len))) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        const std::size_t len = utf8_sequence_length(s, start);
        // The length must match exactly before decoding: in "a\x80" the step back reaches "a",
        // whose length 1 is not 2, so the stray byte stays and trimming ends.
        if (len != end - start || !is_unicode_space(decode(s, start, len))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace karvo::text
