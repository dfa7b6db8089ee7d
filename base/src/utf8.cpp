/*
 * Checks and decodes UTF-8 one sequence at a time. sequence_length does the checking, and decode
 * repeats none of it, so callers get a length first and decode only if it is not 0. The two
 * scanners build on this pair but treat bad bytes differently: find_white_space steps over them,
 * while to_code_points gives up.
 */
#include "base/utf8.hpp"

namespace karvo::utf8 {

// `i` must be less than s.size(), as the first byte is read unchecked.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len;
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else
        return 0;
    if (i + len > s.size()) return 0;
    // The mask keeps the lead byte's payload bits, 0x0F for three bytes. E2 82 AC then builds up
    // as 0x2, 0x82, 0x20AC.
    std::uint32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Well-formed bits can still encode a forbidden value: C0 80 gives 0, below the two-byte
    // minimum of 0x80. Surrogates are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

char32_t decode(std::string_view s, std::size_t i, std::size_t len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (len == 1) return b0;
    std::uint32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return static_cast<char32_t>(cp);
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::optional<WhiteSpaceAt> find_white_space(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // most names and every id: no decoding needed
            if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return WhiteSpaceAt{i, 1};
            ++i;
            continue;
        }
        const std::size_t len = sequence_length(s, i);
        if (len == 0) {
            ++i;
            continue;
        }
        if (is_white_space(decode(s, i, len))) return WhiteSpaceAt{i, len};
        i += len;
    }
    return std::nullopt;
}

bool to_code_points(std::string_view s, std::u32string& out) {
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = sequence_length(s, i);
        // `out` then still holds the code points before the bad byte, so it is complete only when
        // the result is true.
        if (len == 0) return false;
        out.push_back(decode(s, i, len));
        i += len;
    }
    return true;
}

}  // namespace karvo::utf8
