#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "karvo/object_store.hpp"

namespace karvo {
namespace {

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A byte shown as a character literal: the byte taken as a code point, escaped like a diagnostic form.
std::string char_literal(unsigned char b) {
    switch (b) {
        case '\'': return "'\\''";
        case '\\': return "'\\\\'";
        case '\n': return "'\\n'";
        case '\r': return "'\\r'";
        case '\t': return "'\\t'";
        case '\0': return "'\\0'";
        default: break;
    }
    if (b < 0x20 || (b >= 0x7F && b < 0xA0)) return fmt::format("'\\u{{{:x}}}'", b);
    if (b < 0x80) return std::string("'") + static_cast<char>(b) + "'";
    std::string s = "'";
    s += static_cast<char>(0xC0 | (b >> 6));
    s += static_cast<char>(0x80 | (b & 0x3F));
    return s + "'";
}

}  // namespace

std::string id_to_hex(const ObjectId& id) { return text::to_hex(id.data(), id.size()); }

std::string object_header(std::string_view kind, std::uint64_t length) {
    std::string header(kind);
    header += ' ';
    header += std::to_string(length);
    header += '\n';
    return header;
}

Result<ObjectId> hash_bytes(std::string_view text) {
    if (text.size() % 2 != 0) return fail(ErrorCase::InvalidHashString, "Odd number of digits");
    // Decoded straight into the id, counting what does not fit: an index rebuild decodes one id
    // per file of the tree.
    ObjectId id{};
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto hi_char = static_cast<unsigned char>(text[i]);
        const auto lo_char = static_cast<unsigned char>(text[i + 1]);
        const int hi = hex_value(hi_char);
        if (hi < 0) {
            return fail(ErrorCase::InvalidHashString,
                        "Invalid character " + char_literal(hi_char) + " at position " + std::to_string(i));
        }
        const int lo = hex_value(lo_char);
        if (lo < 0) {
            return fail(ErrorCase::InvalidHashString,
                        "Invalid character " + char_literal(lo_char) + " at position " + std::to_string(i + 1));
        }
        if (decoded < id.size()) id[decoded] = static_cast<std::uint8_t>((hi << 4) | lo);
        ++decoded;
    }
    if (decoded != id.size()) {
        return fail(ErrorCase::InvalidHashString, "hash_bytes length: " + std::to_string(decoded));
    }
    return id;
}

Result<std::filesystem::path> object_path(const std::filesystem::path& objects_dir, std::string_view id_text) {
    // Id texts read from tree and commit files reach here unchecked: refuse any text that could
    // name something other than a file two levels below the objects folder.
    if (id_text.size() < 3) {
        return fail(ErrorCase::InvalidHashString, "object id too short: " + text::quoted(id_text));
    }
    const std::string_view dir = id_text.substr(0, 2);
    const std::string_view rest = id_text.substr(2);
    const bool ascii_split =
        static_cast<unsigned char>(id_text[0]) < 0x80 && static_cast<unsigned char>(id_text[1]) < 0x80;
    const bool traversal = dir == ".." || rest == "." || rest == ".." || id_text.find('/') != std::string_view::npos ||
                           id_text.find('\0') != std::string_view::npos;
    if (!ascii_split || traversal) {
        return fail(ErrorCase::InvalidHashString, "not an object id: " + text::quoted(id_text));
    }
    return objects_dir / dir / rest;
}

}  // namespace karvo
