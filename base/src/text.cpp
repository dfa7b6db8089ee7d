/*
 * Turns byte strings that may not be valid UTF-8 into text fit for display, and checks or trims
 * them. The walks over text advance by the length that utf8::sequence_length reports, where 0
 * marks a byte that begins no valid sequence: quoted escapes that byte, lossy_utf8 replaces it,
 * is_valid_utf8 rejects the input and trim stops there. The functions share nothing but the table
 * of hex digits.
 */
#include "base/text.hpp"

#include <cstdint>
#include <cstring>

#include "base/utf8.hpp"

namespace karvo::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8::sequence_length(s, i);
        // Such a byte needs its own step forward, as adding a length of 0 at the end of the loop
        // would never finish. A lone 0xFF comes out as \xff.
        if (len == 0) {
            const auto b = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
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
        const std::size_t len = utf8::sequence_length(s, i);
        if (len == 0) {
            // U+FFFD, once per rejected byte: a three-byte sequence cut off after two bytes yields
            // two of them, so the output can outgrow the reservation.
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
        // Stored trees and names are mostly ASCII: eight such bytes are passed over at once.
        std::uint64_t eight;
        if (s.size() - i >= sizeof eight) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            // Only a non-ASCII byte has its top bit set, so the mask gives the same answer in
            // either byte order.
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8::sequence_length(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string to_hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    return out;
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t len = utf8::sequence_length(s, begin);
        // The length is tested first because decode needs a valid sequence.
        if (len == 0 || !utf8::is_white_space(utf8::decode(s, begin, len))) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        const std::size_t len = utf8::sequence_length(s, start);
        // The sequence must end exactly at `end`. In "a" followed by a stray 0x80, the step back
        // lands on "a" with length 1 instead of 2, so trimming stops and the stray byte is kept.
        if (len != end - start || !utf8::is_white_space(utf8::decode(s, start, len))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace karvo::text
