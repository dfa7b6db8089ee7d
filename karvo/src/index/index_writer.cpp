// The index file's JSON form, and the diagnostic forms of its records.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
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

}  // namespace

Result<std::string> index_to_json(const std::vector<Entry>& entries) {
    // The layout is fixed: compact, members in byte order of their names ("hash", "is_dir",
    // "mtime", "path", "size", "status"). It is written directly rather than through a document
    // tree, which costs ten times as much for an index of tens of thousands of entries.
    std::string out = "{\"entries\":[";
    out.reserve(out.size() + entries.size() * 300 + 2);
    try {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            out += i == 0 ? "{\"hash\":[" : ",{\"hash\":[";
            for (std::size_t b = 0; b < e.hash.size(); ++b) {
                if (b != 0) out += ',';
                append_number(out, e.hash[b]);
            }
            out += e.is_dir ? "],\"is_dir\":true,\"mtime\":" : "],\"is_dir\":false,\"mtime\":";
            append_number(out, e.mtime.time_since_epoch().count());
            out += ",\"path\":";
            append_path(out, e.path);
            out += ",\"size\":";
            append_number(out, e.size);
            out += ",\"status\":\"";
            out += diff_status_name(e.status);
            out += "\"}";
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(KarvoError::io(IoError::custom("InvalidData", e.what())));
    }
    out += "]}";
    return out;
}

}  // namespace karvo
