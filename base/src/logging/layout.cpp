/*
 * Appends the parts of a record's text to a buffer the caller owns; nothing is written out or
 * remembered between calls. The header part must be appended first, then the spans, then the
 * closing empty line, as each call adds just its own lines. Colour only adds escape sequences
 * round the text, so the visible characters are the same with and without it.
 */
#include "logging/layout.hpp"

#include <chrono>
#include <iterator>

namespace karvo::log {
namespace {

// The reset ends every active style, so a styled text must not contain another styled text.
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";

std::string_view level_text(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        // Padded to five characters, so that the targets after it line up.
        case Level::Warn: return " WARN";
        case Level::Info: return " INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    // Reached only when the value is none of the enumerators, which a cast from int can produce.
    return "?????";
}

std::string_view level_colour(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[31m";  // red
        case Level::Warn: return "\x1b[33m";   // yellow
        case Level::Info: return "\x1b[32m";   // green
        case Level::Debug: return "\x1b[34m";  // blue
        case Level::Trace: return "\x1b[35m";  // magenta
    }
    return "";
}

void append(fmt::memory_buffer& out, std::string_view text) { out.append(text.data(), text.data() + text.size()); }

// separate_first says whether something already stands before the fields: after the message "m"
// they read "m, a: 1, b: 2", and with an empty message or after " with " just "a: 1, b: 2".
void append_fields(fmt::memory_buffer& out, std::span<const Field> fields, bool separate_first) {
    for (const Field& field : fields) {
        if (separate_first) append(out, ", ");
        separate_first = true;
        append(out, field.name);
        append(out, ": ");
        append(out, field.value);
    }
}

}  // namespace

std::string utc_time_text(TimePoint t) {
    using namespace std::chrono;
    // Both floors round towards the past, so the time within the day is never negative, even
    // before 1970: one nanosecond before the epoch gives 1969-12-31T23:59:59.999999Z. Microsecond
    // precision also makes the sub-second count fit its six digits.
    const auto micros = floor<microseconds>(t);
    const auto day = floor<days>(micros);
    const year_month_day date(day);
    const hh_mm_ss time(micros - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

void Layout::styled(fmt::memory_buffer& out, std::string_view style, std::string_view text) const {
    if (!colour_) return append(out, text);
    append(out, style);
    append(out, text);
    append(out, kReset);
}

void Layout::append_record(fmt::memory_buffer& out, const RecordView& record, TimePoint now) const {
    styled(out, kDim, utc_time_text(now));
    out.push_back(' ');
    styled(out, level_colour(record.level), level_text(record.level));
    out.push_back(' ');
    styled(out, kBold, record.target);
    append(out, ": ");
    append(out, record.message);
    append_fields(out, record.fields, !record.message.empty());
    out.push_back('\n');
    if (show_source_) {
        append(out, "    ");
        styled(out, kDim, "at");
        // Gives a line such as "    at src/a.cpp:12".
        fmt::format_to(std::back_inserter(out), " {}:{}\n", record.file, record.line);
    }
}

void Layout::append_span(fmt::memory_buffer& out, const OpenSpan& span) const {
    append(out, "    ");
    styled(out, kDim, "in");
    out.push_back(' ');
    // Bold is switched on once for target, "::" and name together; going through styled would need
    // them joined into one text first.
    if (colour_) append(out, kBold);
    append(out, span.target);
    append(out, "::");
    append(out, span.name);
    if (colour_) append(out, kReset);
    if (!span.fields.empty()) {
        append(out, " with ");
        append_fields(out, span.fields, false);
    }
    out.push_back('\n');
}

}  // namespace karvo::log
