/*
 * Builds the whole text of a record, its visible spans and the closing line in a local buffer
 * before the single appender call; a span the filter refuses is left out without hiding the spans
 * around it.
 */
#include "logging/sink.hpp"

#include <ranges>

namespace karvo::log {

void Sink::write(const RecordView& record, std::span<const OpenSpan> spans, TimePoint now) {
    if (!appender_) return;
    fmt::memory_buffer text;
    layout_.append_record(text, record, now);
    for (const OpenSpan& span : spans | std::views::reverse) {
        if (filter_.admits(Level::Info, span.target)) layout_.append_span(text, span);
    }
    layout_.append_end(text);
    appender_->write(std::string_view(text.data(), text.size()), now);
}

}  // namespace karvo::log
