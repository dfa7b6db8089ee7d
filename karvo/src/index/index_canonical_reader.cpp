// A fast path for reading index files in exactly the form index_to_json writes them. Parsing a
// 50,000-entry index with a general JSON parser costs several times more, mostly in allocating its
// document; this reader makes one pass with no allocation beyond the entries. Any deviation from
// the canonical form (white space, other member order, escapes in a path, arrays as entries,
// errors...) makes it give up, and the general reader decides.

#include <oneapi/tbb/parallel_for.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <new>

#include "index/index_reader.hpp"

namespace karvo {
namespace {

class CanonicalCursor {
public:
    explicit CanonicalCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool literal(std::string_view expected) {
        if (static_cast<std::size_t>(end_ - p_) < expected.size() ||
            std::string_view(p_, expected.size()) != expected) {
            return false;
        }
        p_ += expected.size();
        return true;
    }

    // The same for a text known when compiling, whose length the compiler knows too: it compares
    // a few machine words rather than byte by byte. Every entry holds a dozen of them.
    template <std::size_t N>
    bool literal(const char (&expected)[N]) {
        constexpr std::size_t length = N - 1;
        if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, expected, length) != 0) return false;
        p_ += length;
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

    // One byte of an id, 0 to 255 as the writer writes it: no sign, no leading zero. Half the
    // index text is these numbers, so they skip the general integer reader.
    bool byte(std::uint8_t& value) {
        const char* p = p_;
        if (p == end_ || *p < '0' || *p > '9') return false;
        unsigned number = static_cast<unsigned>(*p++ - '0');
        if (number != 0) {
            for (int more = 0; more < 2 && p != end_ && *p >= '0' && *p <= '9'; ++more) {
                number = number * 10 + static_cast<unsigned>(*p++ - '0');
            }
        }
        if (number > 255 || (p != end_ && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E'))) {
            return false;
        }
        value = static_cast<std::uint8_t>(number);
        p_ = p;
        return true;
    }

    // An id's numbers and the commas between them, up to the closing bracket (left for the caller),
    // each number as byte() reads it. Where the text surely holds the longest form (three digits
    // and a separator each) the numbers are read without looking for its end: they are half the
    // index text.
    template <std::size_t N>
    bool id_bytes(std::array<std::uint8_t, N>& id) {
        if (static_cast<std::size_t>(end_ - p_) < 4 * N) {
            for (std::size_t i = 0; i < N; ++i) {
                if ((i != 0 && !literal(",")) || !byte(id[i])) return false;
            }
            return peek(']');
        }
        const char* p = p_;
        for (std::size_t i = 0; i < N; ++i) {
            const unsigned first = static_cast<unsigned char>(p[0]) - unsigned{'0'};
            const unsigned second = static_cast<unsigned char>(p[1]) - unsigned{'0'};
            if (first > 9) return false;
            unsigned number = first;
            if (second <= 9) {
                if (first == 0) return false;  // a leading zero
                const unsigned third = static_cast<unsigned char>(p[2]) - unsigned{'0'};
                number = first * 10 + second;
                if (third <= 9) {
                    number = number * 10 + third;
                    if (number > 255) return false;
                    ++p;
                }
                ++p;
            }
            ++p;
            id[i] = static_cast<std::uint8_t>(number);
            // Anything else after a number (a fourth digit, a fraction, an exponent) is refused.
            if (*p != (i + 1 == N ? ']' : ',')) return false;
            if (i + 1 != N) ++p;
        }
        p_ = p;
        return true;
    }

    // A string without escapes or control characters (its UTF-8 was checked for the whole text).
    bool plain_string(std::string& value) {
        std::string_view view;
        if (!plain_string(view)) return false;
        value.assign(view);
        return true;
    }

    // The same string as a view of the text.
    bool plain_string(std::string_view& value) {
        if (!literal("\"")) return false;
        const char* start = p_;
        while (p_ != end_ && *p_ != '"') {
            if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20) return false;
            ++p_;
        }
        if (p_ == end_) return false;
        value = std::string_view(start, static_cast<std::size_t>(p_ - start));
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
    // Nearly every entry is Unchanged.
    if (in.literal("Unchanged")) {
        status = DiffStatus::Unchanged;
        return true;
    }
    for (DiffStatus s : {DiffStatus::Modified, DiffStatus::Added, DiffStatus::Deleted}) {
        const std::string_view name = diff_status_name(s);
        if (in.literal(name)) {
            status = s;
            return true;
        }
    }
    return false;
}

// Reads into an Entry or an EntryView: the same members, the path owned or viewed.
template <typename AnyEntry>
bool read_entry(CanonicalCursor& in, AnyEntry& entry) {
    if (!in.literal("{\"hash\":[") || !in.id_bytes(entry.hash)) return false;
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

std::optional<IndexViewPieces> parse_canonical_index_pieces(std::string_view text) {
    constexpr std::string_view kHead = "{\"entries\":[";
    constexpr std::string_view kTail = "]}";
    if (!text.starts_with(kHead) || !text.ends_with(kTail) || text.size() < kHead.size() + kTail.size() ||
        !index_text_is_utf8(text)) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    if (body.empty()) return IndexViewPieces{};
    // Pieces of whole entries, cut where one entry ends and the next begins: a quotation mark
    // inside a path is escaped, so the cut's text never occurs within an entry.
    constexpr std::string_view kBetween = "},{\"hash\":[";
    constexpr std::size_t kPieceBytes = 1 << 20;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t cut =
            body.size() - start <= kPieceBytes ? std::string_view::npos : body.find(kBetween, start + kPieceBytes);
        if (cut == std::string_view::npos) {
            pieces.push_back(body.substr(start));
            break;
        }
        pieces.push_back(body.substr(start, cut + 1 - start));
        start = cut + 2;
    }
    // Each piece gets room for as many entries as its bytes could hold, all of them as short as the
    // writer can write one; a piece that holds more is no text of the writer's.
    constexpr std::size_t kShortestEntry =
        std::string_view(
            "{\"hash\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],\"is_dir\":true,"
            "\"mtime\":0,\"path\":\"\",\"size\":0,\"status\":\"Added\"}")
            .size();
    std::vector<std::size_t> first_slot(pieces.size() + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        first_slot[i + 1] = first_slot[i] + pieces[i].size() / kShortestEntry + 1;
    }
    IndexViewPieces out{LargeBuffer::for_objects<EntryView>(first_slot.back()), {}};
    if (out.storage.data() == nullptr) return std::nullopt;
    EntryView* const slots = out.storage.objects<EntryView>();
    out.pieces.resize(pieces.size());
    std::atomic<bool> malformed{false};
    oneapi::tbb::parallel_for(std::size_t{0}, pieces.size(), [&](std::size_t i) {
        CanonicalCursor in(pieces[i]);
        EntryView* const first = slots + first_slot[i];
        const std::size_t room = first_slot[i + 1] - first_slot[i];
        std::size_t count = 0;
        do {
            if (count == room) return malformed.store(true);
            if (!read_entry(in, *new (first + count++) EntryView{})) return malformed.store(true);
        } while (in.literal(","));
        if (!in.at_end()) malformed.store(true);
        out.pieces[i] = std::span<const EntryView>(first, count);
    });
    if (malformed.load()) return std::nullopt;
    return out;
}

std::optional<std::vector<EntryView>> parse_canonical_index_views(std::string_view text) {
    auto parts = parse_canonical_index_pieces(text);
    if (!parts) return std::nullopt;
    std::vector<EntryView> entries;
    std::size_t count = 0;
    for (const auto& part : parts->pieces) count += part.size();
    entries.reserve(count);
    for (const auto& part : parts->pieces) entries.insert(entries.end(), part.begin(), part.end());
    return entries;
}

}  // namespace karvo
