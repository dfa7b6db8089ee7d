// A fast path for reading index files in exactly the form index_to_json writes them. Parsing a
// 50,000-entry index with a general JSON parser costs several times more, mostly in allocating its
// document; this reader makes one pass with no allocation beyond the entries. Any deviation from
// the canonical form (white space, other member order, escapes in a path, arrays as entries,
// errors...) makes it give up, and the general reader decides.

#include <charconv>

#include "index/index_reader.hpp"

namespace karvo {
namespace {

class CanonicalCursor {
public:
    explicit CanonicalCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool literal(std::string_view expected) {
        if (static_cast<std::size_t>(end_ - p_) < expected.size() || std::string_view(p_, expected.size()) != expected) {
            return false;
        }
        p_ += expected.size();
        return true;
    }

    bool peek(char c) const { return p_ != end_ && *p_ == c; }
    bool at_end() const { return p_ == end_; }

    // A JSON integer without leading zeros (other than "0" itself) that fits the type.
    template <typename Int>
    bool integer(Int& value) {
        const char* digits = p_ != end_ && *p_ == '-' ? p_ + 1 : p_;
        if (digits == end_ || *digits < '0' || *digits > '9') return false;
        if (*digits == '0' && digits + 1 != end_ && digits[1] >= '0' && digits[1] <= '9') return false;
        const auto [next, ec] = std::from_chars(p_, end_, value);
        if (ec != std::errc() || (next != end_ && (*next == '.' || *next == 'e' || *next == 'E'))) return false;
        p_ = next;
        return true;
    }

    // A string without escapes or control characters (its UTF-8 was checked for the whole text).
    bool plain_string(std::string& value) {
        if (!literal("\"")) return false;
        const char* start = p_;
        while (p_ != end_ && *p_ != '"') {
            if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20) return false;
            ++p_;
        }
        if (p_ == end_) return false;
        value.assign(start, p_);
        ++p_;
        return true;
    }

    bool boolean(bool& value) {
        if (literal("true")) return value = true, true;
        if (literal("false")) return value = false, true;
        return false;
    }

private:
    const char* p_;
    const char* end_;
};

bool read_status(CanonicalCursor& in, DiffStatus& status) {
    for (DiffStatus s : {DiffStatus::Unchanged, DiffStatus::Modified, DiffStatus::Added, DiffStatus::Deleted}) {
        const std::string_view name = diff_status_name(s);
        if (in.literal(name)) {
            status = s;
            return true;
        }
    }
    return false;
}

bool read_entry(CanonicalCursor& in, Entry& entry) {
    if (!in.literal("{\"hash\":[")) return false;
    for (std::size_t i = 0; i < entry.hash.size(); ++i) {
        unsigned byte = 0;
        if ((i != 0 && !in.literal(",")) || !in.integer(byte) || byte > 255) return false;
        entry.hash[i] = static_cast<std::uint8_t>(byte);
    }
    std::int64_t nanoseconds = 0;
    if (!in.literal("],\"is_dir\":") || !in.boolean(entry.is_dir) || !in.literal(",\"mtime\":") ||
        !in.integer(nanoseconds) || !in.literal(",\"path\":") || !in.plain_string(entry.path) ||
        !in.literal(",\"size\":") || !in.integer(entry.size) || !in.literal(",\"status\":\"") ||
        !read_status(in, entry.status) || !in.literal("\"}")) {
        return false;
    }
    entry.mtime = IndexTime(std::chrono::nanoseconds(nanoseconds));
    return true;
}

}  // namespace

std::optional<Index> parse_canonical_index(std::string_view text) {
    if (!index_text_is_utf8(text)) return std::nullopt;
    CanonicalCursor in(text);
    if (!in.literal("{\"entries\":[")) return std::nullopt;
    Index index;
    // Every entry takes at least this many bytes; reserving by it avoids regrowth.
    index.entries.reserve(text.size() / 160);
    if (!in.peek(']')) {
        do {
            Entry& entry = index.entries.emplace_back();
            if (!read_entry(in, entry)) return std::nullopt;
        } while (in.literal(","));
    }
    if (!in.literal("]}") || !in.at_end()) return std::nullopt;
    return index;
}

}  // namespace karvo
