#pragma once
// The text of one record: a header line (time, level, target, message, fields), the source
// location in the detailed mode, one line per enclosing span, and an empty line.

#include <fmt/format.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/logging.hpp"
#include "logging/clock.hpp"

namespace karvo::log {

struct RecordView {
    Level level;
    std::string_view target;
    std::string_view file;
    int line;
    std::string_view message;
    std::span<const Field> fields;
};

struct OpenSpan {
    std::string target;
    std::string name;
    std::vector<Field> fields;
};

class Layout {
public:
    Layout(bool colour, bool show_source) : colour_(colour), show_source_(show_source) {}

    // The header line and, in the detailed mode, the "at" line.
    void append_record(fmt::memory_buffer& out, const RecordView& record, TimePoint now) const;
    // Called for each enclosing span, innermost first.
    void append_span(fmt::memory_buffer& out, const OpenSpan& span) const;
    // The empty line that ends every record.
    void append_end(fmt::memory_buffer& out) const { out.push_back('\n'); }

private:
    void styled(fmt::memory_buffer& out, std::string_view style, std::string_view text) const;

    bool colour_;
    bool show_source_;
};

// RFC 3339 UTC time with microseconds, "2024-03-07T09:05:01.000250Z". The system clock always
// answers, and its range (1677 to 2262) always has a four-digit year.
std::string utc_time_text(TimePoint t);

}  // namespace karvo::log
