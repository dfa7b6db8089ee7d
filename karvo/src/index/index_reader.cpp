// The index file's reader. It is on the status check's hot path (one entry per file of the work
// directory), so it uses simdjson's validating parser and checks every rule while it copies the
// entries out of the parsed document.

#include <fmt/format.h>

#include <simdjson.h>
#include <array>

#include "index/index_reader.hpp"
#include "karvo/index.hpp"

namespace karvo {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Entry members in field order; an entry given as an array lists its values in this order.
enum Field : int { Path, IsDir, Size, Mtime, Status, Hash, kFieldCount };
// Indexed by Field, so both lists must keep the same order; a swap here would read one member's
// value as another's.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {"path", "is_dir", "size", "mtime", "status", "hash"};

int field_of(std::string_view name) {
    for (int f = 0; f < kFieldCount; ++f) {
        if (kFieldNames[f] == name) return f;
    }
    return -1;
}

// Serves error texts only. Both integer types share one name, since the parser picks between them
// by the number's size, which says nothing about what is wrong.
std::string_view type_name(const element& value) {
    switch (value.type()) {
        case element_type::ARRAY: return "sequence";
        case element_type::OBJECT: return "map";
        case element_type::INT64:
        case element_type::UINT64: return "integer";
        case element_type::DOUBLE: return "floating point number";
        case element_type::STRING: return "string";
        case element_type::BOOL: return "boolean";
        case element_type::NULL_VALUE: return "null";
    }
    return "value";
}

// The error text of one entry: what is wrong, and where.
class EntryReader {
public:
    explicit EntryReader(std::size_t position) : position_(position) {}

    std::expected<Entry, std::string> from_object(simdjson::dom::object members) {
        Entry entry;
        // One bit per Field value: Path sets bit 0 and Hash bit 5, so a complete entry ends with
        // 63. A bit already set means a duplicate, and one still clear after the loop a missing
        // member.
        unsigned seen = 0;
        for (const auto [name, value] : members) {
            const int field = field_of(name);
            if (field < 0) continue;  // members this version does not know are ignored
            if (seen & (1u << field)) return error(fmt::format("duplicate field `{}`", kFieldNames[field]));
            seen |= 1u << field;
            if (auto read = read_field(field, value, entry); !read) return std::unexpected(read.error());
        }
        for (int f = 0; f < kFieldCount; ++f) {
            if (!(seen & (1u << f))) return error(fmt::format("missing field `{}`", kFieldNames[f]));
        }
        return entry;
    }

    // Position alone decides the member here, so any count other than six is refused: nothing
    // could tell which value is absent.
    std::expected<Entry, std::string> from_array(simdjson::dom::array values) {
        Entry entry;
        int field = 0;
        for (const element value : values) {
            if (field == kFieldCount) return error("invalid length, expected struct Entry with 6 elements");
            if (auto read = read_field(field++, value, entry); !read) return std::unexpected(read.error());
        }
        if (field != kFieldCount)
            return error(fmt::format("invalid length {}, expected struct Entry with 6 elements", field));
        return entry;
    }

private:
    std::expected<void, std::string> read_field(int field, const element& value, Entry& entry) {
        switch (field) {
            case Path: {
                std::string_view path;
                if (value.get_string().get(path)) return wrong_value(field, value, "a string");
                // The view points into the parser's document, which dies with
                // parse_index_json_general, so the entry needs its own copy.
                entry.path.assign(path);
                return {};
            }
            case IsDir:
                if (value.get_bool().get(entry.is_dir)) return wrong_value(field, value, "a boolean");
                return {};
            case Size:
                // Refuses negative numbers and fractions, even 1.0, which the parser holds as a
                // double.
                if (value.get_uint64().get(entry.size)) return wrong_value(field, value, "a non-negative integer");
                return {};
            case Mtime: {
                std::int64_t nanoseconds = 0;
                if (value.get_int64().get(nanoseconds)) return wrong_value(field, value, "a 64-bit integer");
                entry.mtime = IndexTime(std::chrono::nanoseconds(nanoseconds));
                return {};
            }
            case Status: {
                std::string_view name;
                if (value.get_string().get(name)) return wrong_value(field, value, "a string");
                const auto status = diff_status_from_name(name);
                if (!status) {
                    return error(fmt::format(
                        "unknown variant `{}`, expected one of `Added`, `Deleted`, `Modified`, `Unchanged`", name));
                }
                entry.status = *status;
                return {};
            }
            case Hash: return read_hash(value, entry);
        }
        return error("unknown field");
    }

    std::expected<void, std::string> read_hash(const element& value, Entry& entry) {
        simdjson::dom::array bytes;
        if (value.get_array().get(bytes)) return wrong_value(Hash, value, "an array of 32 integers");
        std::size_t length = 0;
        for (const element byte : bytes) {
            std::uint64_t number = 0;
            if (byte.get_uint64().get(number) || number > 255) {
                return wrong_value(Hash, byte, "an integer from 0 to 255");
            }
            // Tested before the store: after 32 bytes, length is 32 and another write would land
            // past the array. A 33rd number above 255 is reported as a bad value instead, since
            // that check runs first.
            if (length == entry.hash.size()) return error("invalid length, expected an array of length 32 in `hash`");
            entry.hash[length++] = static_cast<std::uint8_t>(number);
        }
        // A short list would leave the end of the id unset by the file, yet the entry would look
        // complete.
        if (length != entry.hash.size()) {
            return error(fmt::format("invalid length {}, expected an array of length 32 in `hash`", length));
        }
        return {};
    }

    // Shows an integer itself and names the kind of any other value: a size of -5 in the entry at
    // position 3 gives "invalid value: -5, expected a non-negative integer in `size` at
    // entries[3]".
    std::unexpected<std::string> wrong_value(int field, const element& value, std::string_view expected) {
        std::string found(type_name(value));
        if (std::int64_t n = 0; value.is_int64() && !value.get_int64().get(n))
            found = std::to_string(n);
        else if (std::uint64_t u = 0; value.is_uint64() && !value.get_uint64().get(u))
            found = std::to_string(u);
        return error(fmt::format("invalid value: {}, expected {} in `{}`", found, expected, kFieldNames[field]));
    }

    std::unexpected<std::string> error(std::string message) const {
        return std::unexpected(fmt::format("{} at entries[{}]", message, position_));
    }

    std::size_t position_;
};

// Accepts an object with an `entries` member or a one-element array holding the list. The array
// returned refers to the parser's document, so the parser must outlive it.
std::expected<simdjson::dom::array, std::string> find_entries(const element& root) {
    simdjson::dom::array entries;
    if (root.is_object()) {
        bool found = false;
        for (const auto [name, value] : simdjson::dom::object(root)) {
            if (name != "entries") continue;
            // The loop runs on after a match so that a second `entries` is caught rather than
            // ignored.
            if (found) return std::unexpected("duplicate field `entries`");
            found = true;
            if (value.get_array().get(entries)) {
                return std::unexpected(
                    fmt::format("invalid type: {}, expected a sequence of entries", type_name(value)));
            }
        }
        if (!found) return std::unexpected("missing field `entries`");
        return entries;
    }
    if (root.is_array()) {
        // The index as a sequence of its one field.
        const simdjson::dom::array fields(root);
        // As examples, [[]] passes with no entries, [] fails after the loop, and [[],[]] fails at
        // its second value.
        std::size_t count = 0;
        for (const element value : fields) {
            if (count++ != 0) return std::unexpected("invalid length, expected struct Index with 1 element");
            if (value.get_array().get(entries)) {
                return std::unexpected(
                    fmt::format("invalid type: {}, expected a sequence of entries", type_name(value)));
            }
        }
        if (count == 0) return std::unexpected("invalid length 0, expected struct Index with 1 element");
        return entries;
    }
    return std::unexpected(fmt::format("invalid type: {}, expected struct Index", type_name(root)));
}

}  // namespace

// The fast path gives no reason when it declines, so the general reader starts again from the
// first byte and supplies the error text if the index is malformed.
std::expected<Index, std::string> parse_index_json_padded(std::string_view text, std::size_t capacity) {
    if (auto index = parse_canonical_index(text)) return std::move(*index);
    return parse_index_json_general(text, capacity);
}

std::expected<Index, std::string> parse_index_json_general(std::string_view text, std::size_t capacity) {
    simdjson::dom::parser parser;
    element root;
    // With less room the parser works on a padded copy. A capacity larger than the real buffer
    // would let it read past the end.
    const bool padded = capacity >= text.size() + simdjson::SIMDJSON_PADDING;
    if (const auto code = parser.parse(text.data(), text.size(), /*realloc_if_needed=*/!padded).get(root)) {
        return std::unexpected(std::string(simdjson::error_message(code)));
    }
    auto entries = find_entries(root);
    if (!entries) return std::unexpected(entries.error());

    Index index;
    // The parser's count stops at 0xFFFFFF for larger arrays, so it serves as a reservation hint,
    // not as a limit.
    index.entries.reserve(entries->size());
    for (const element value : *entries) {
        // The number of entries read so far is this one's zero-based position, because the first
        // bad entry ends the whole parse.
        EntryReader reader(index.entries.size());
        std::expected<Entry, std::string> entry;
        if (value.is_object())
            entry = reader.from_object(simdjson::dom::object(value));
        else if (value.is_array())
            entry = reader.from_array(simdjson::dom::array(value));
        else {
            return std::unexpected(fmt::format("invalid type: {}, expected struct Entry at entries[{}]",
                                               type_name(value), index.entries.size()));
        }
        if (!entry) return std::unexpected(entry.error());
        index.entries.push_back(std::move(*entry));
    }
    return index;
}

// Nothing is known about the memory after the text, so capacity equals its length and the general
// reader has the text copied; the fast path needs no spare bytes.
std::expected<Index, std::string> parse_index_json(std::string_view text) {
    return parse_index_json_padded(text, text.size());
}

}  // namespace karvo

namespace karvo {

// The fast path relies on this because its string reader looks only for quotes, backslashes and
// control characters.
bool index_text_is_utf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

// read_index_file asks for this much spare room so that the padded test in
// parse_index_json_general can succeed.
std::size_t index_parse_padding() { return simdjson::SIMDJSON_PADDING; }

}  // namespace karvo
