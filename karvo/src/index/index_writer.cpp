// The index file's JSON form, and the diagnostic forms of its records.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <functional>
#include <iterator>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "index/index_json.hpp"
#include "karvo/index.hpp"

namespace karvo {

namespace {

// UTC date and time with all nine fractional digits: "2023-11-14T22:13:20.123456789Z".
std::string time_text(IndexTime time) {
    using namespace std::chrono;
    const auto day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:09}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

}  // namespace

std::string entry_diagnostic(const Entry& entry) {
    return fmt::format("Entry {{ path: {}, is_dir: {}, size: {}, mtime: {}, status: {}, hash: [{}] }}",
                       text::quoted(entry.path), entry.is_dir, entry.size, time_text(entry.mtime),
                       diff_status_name(entry.status), fmt::join(entry.hash, ", "));
}

std::string index_diagnostic(const Index& index) {
    std::string out = "Index { entries: [";
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        if (i != 0) out += ", ";
        out += entry_diagnostic(index.entries[i]);
    }
    out += "] }";
    return out;
}

namespace {

void append_number(std::string& out, auto number) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

// Most paths need no escaping; those go in as they are, the others through nlohmann, which also
// refuses a text that is not UTF-8.
void append_path(std::string& out, const std::string& path) {
    const bool plain = text::is_valid_utf8(path) && std::none_of(path.begin(), path.end(), [](char c) {
                           return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
                       });
    if (!plain) {
        out += nlohmann::json(path).dump();
        return;
    }
    out += '"';
    out += path;
    out += '"';
}

// The decimal text of every byte value followed by a comma, so that an id's 32 numbers are copied
// rather than converted: they are most of the index's text.
struct ByteTexts {
    std::array<std::array<char, 4>, 256> text{};
    std::array<std::uint8_t, 256> length{};
    ByteTexts() {
        for (unsigned value = 0; value < 256; ++value) {
            auto& out = text[value];
            const auto end = std::to_chars(out.data(), out.data() + 3, value).ptr;
            *end = ',';
            length[value] = static_cast<std::uint8_t>(end - out.data() + 1);
        }
    }
};

void append_entry(std::string& out, const Entry& e) {
    static const ByteTexts bytes;
    out += "{\"hash\":[";
    for (const std::uint8_t b : e.hash) out.append(bytes.text[b].data(), bytes.length[b]);
    out.back() = ']';
    out += e.is_dir ? ",\"is_dir\":true,\"mtime\":" : ",\"is_dir\":false,\"mtime\":";
    append_number(out, e.mtime.time_since_epoch().count());
    out += ",\"path\":";
    append_path(out, e.path);
    out += ",\"size\":";
    append_number(out, e.size);
    out += ",\"status\":\"";
    out += diff_status_name(e.status);
    out += "\"}";
}

// Entries per piece of text made in parallel: about a quarter of a megabyte of text.
constexpr std::size_t kPieceEntries = 1024;

// The most text an entry can take: its fixed members with the longest numbers, and its path with
// every byte escaped as six characters.
std::size_t most_text(const Entry& e) { return 250 + 6 * e.path.size(); }

}  // namespace

Status write_index_json(const std::vector<Entry>& entries, const std::function<Status(std::string_view)>& sink) {
    // The layout is fixed: compact, members in byte order of their names ("hash", "is_dir",
    // "mtime", "path", "size", "status"). It is written directly rather than through a document
    // tree, which costs ten times as much for an index of tens of thousands of entries, and in
    // pieces made side by side and handed on in order.
    const std::size_t count = std::max<std::size_t>(1, (entries.size() + kPieceEntries - 1) / kPieceEntries);
    // A few buffers go round instead of one per piece: the pages of a fresh buffer cost more to
    // touch than the text on them costs to make. Their room is taken here, on the calling thread,
    // and never outgrown by the workers (memory they allocated themselves would stay with their
    // threads' heaps after the commit); room that is never written to costs no memory.
    std::size_t room = 16;
    for (std::size_t piece = 0; piece < count; ++piece) {
        std::size_t piece_room = 16;
        for (std::size_t i = piece * kPieceEntries; i < std::min(entries.size(), (piece + 1) * kPieceEntries); ++i) {
            piece_room += most_text(entries[i]);
        }
        room = std::max(room, piece_room);
    }
    const auto buffers = std::min<std::size_t>(count, 2 * oneapi::tbb::this_task_arena::max_concurrency());
    std::vector<std::string> pool(buffers);
    std::vector<std::string*> free_buffers;
    for (std::string& buffer : pool) {
        buffer.reserve(room);
        free_buffers.push_back(&buffer);
    }
    std::mutex free_mutex;

    struct Piece {
        std::size_t number = 0;
        std::string* text = nullptr;
    };
    std::size_t next = 0;
    std::atomic<bool> failed{false};
    std::string failure;
    std::mutex failure_mutex;
    Status handed_on;
    const auto take_buffer = [&](oneapi::tbb::flow_control& control) {
        if (next == count || failed) {
            control.stop();
            return Piece{};
        }
        std::lock_guard lock(free_mutex);
        Piece piece{next++, free_buffers.back()};
        free_buffers.pop_back();
        return piece;
    };
    const auto make_text = [&](Piece piece) {
        std::string& out = *piece.text;
        out.clear();
        const std::size_t first = piece.number * kPieceEntries;
        const std::size_t last = std::min(entries.size(), first + kPieceEntries);
        if (piece.number == 0) out += "{\"entries\":[";
        try {
            for (std::size_t i = first; i < last; ++i) {
                if (i != 0) out += ',';
                append_entry(out, entries[i]);
            }
        } catch (const nlohmann::json::exception& e) {
            std::lock_guard lock(failure_mutex);
            if (!failed.exchange(true)) failure = e.what();
        }
        if (piece.number == count - 1) out += "]}";
        return piece;
    };
    const auto hand_on = [&](Piece piece) {
        if (!failed && handed_on) {
            handed_on = sink(*piece.text);
            if (!handed_on) failed = true;
        }
        std::lock_guard lock(free_mutex);
        free_buffers.push_back(piece.text);
    };
    using oneapi::tbb::filter_mode;
    using oneapi::tbb::make_filter;
    oneapi::tbb::parallel_pipeline(buffers, make_filter<void, Piece>(filter_mode::serial_in_order, take_buffer) &
                                                make_filter<Piece, Piece>(filter_mode::parallel, make_text) &
                                                make_filter<Piece, void>(filter_mode::serial_in_order, hand_on));
    if (!handed_on) return handed_on;
    if (failed) return fail(KarvoError::io(IoError::custom("InvalidData", failure)));
    return {};
}

Result<std::string> index_to_json(const std::vector<Entry>& entries) {
    std::string out;
    std::size_t room = 16;
    for (const Entry& entry : entries) room += most_text(entry);
    out.reserve(room);
    auto written = write_index_json(entries, [&out](std::string_view piece) -> Status {
        out += piece;
        return {};
    });
    if (!written) return fail(written.error());
    return out;
}

}  // namespace karvo
