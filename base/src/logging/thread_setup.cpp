// The per-thread state of logging: the stack of installed set-ups and the stack of open spans.
// Nothing here is shared between threads, so nothing needs a lock.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/env.hpp"
#include "base/logging.hpp"
#include "base/text.hpp"
#include "logging/clock.hpp"
#include "logging/daily_file_appender.hpp"
#include "logging/filter.hpp"
#include "logging/layout.hpp"
#include "logging/sink.hpp"

namespace karvo::log {
namespace {

constexpr const char* kFilePrefix = "karvo.log";
constexpr const char* kNoColourVariable = "NO_COLOR";

// The newest set-up is last; only it receives records.
thread_local std::vector<std::unique_ptr<Sink>> t_sinks;
thread_local std::vector<OpenSpan> t_spans;
// Cached from the newest set-up so that a record nobody would write costs one comparison.
thread_local Sink* t_current = nullptr;
thread_local LevelCeiling t_ceiling = kOff;

void refresh_current() {
    t_current = t_sinks.empty() ? nullptr : t_sinks.back().get();
    t_ceiling = t_current ? t_current->ceiling() : kOff;
}

}  // namespace

LoggingGuard init_logging() {
    const TimePoint now = record_time();
    // Without a file the set-up still takes its place on the stack and discards records, so what
    // the caller installed is what is in effect.
    std::unique_ptr<DailyFileAppender> appender = DailyFileAppender::open(log_folder(), kFilePrefix, now);

    const std::optional<std::string> filter_value = env::get(kFilterVariable);
    const std::optional<std::string> no_colour = env::get(kNoColourVariable);
    const bool detailed = wants_detailed_mode(filter_value);
    const Layout layout(/*colour=*/!(no_colour && !no_colour->empty()), /*show_source=*/detailed);

    LevelFilter::Parsed parsed = LevelFilter::parse(filter_value);
    for (const std::string& directive : parsed.invalid_directives) {
        fmt::print(stderr, "karvo: skipping invalid {} directive {}\n", kFilterVariable, text::quoted(directive));
    }

    t_sinks.push_back(std::make_unique<Sink>(std::move(parsed.filter), layout, std::move(appender)));
    refresh_current();
    return LoggingGuard(t_sinks.back().get());
}

LoggingGuard::~LoggingGuard() {
    if (installed_ == nullptr) return;
    // Usually the newest; a guard dropped out of order takes only its own set-up with it.
    const auto it = std::ranges::find_if(t_sinks, [this](const auto& sink) { return sink.get() == installed_; });
    if (it != t_sinks.end()) t_sinks.erase(it);
    refresh_current();
}

bool enabled(Level level, std::string_view target) {
    if (static_cast<LevelCeiling>(level) > t_ceiling) return false;
    return t_current->admits(level, target);
}

void emit(Level level, std::string_view target, const char* file, int line, std::string message,
          std::vector<Field> fields) {
    if (!enabled(level, target)) return;
    const RecordView record{level, target, file != nullptr ? file : "", line, message, fields};
    t_current->write(record, t_spans, record_time());
}

bool span_enabled(std::string_view target) { return enabled(Level::Info, target); }

Span::Span(std::string_view target, std::string_view name, std::vector<Field> fields) : depth_(t_spans.size()) {
    t_spans.push_back(OpenSpan{std::string(target), std::string(name), std::move(fields)});
}

Span::~Span() {
    // Spans close in reverse order of opening; one that outlives an inner span it did not expect
    // still leaves the stack consistent.
    if (depth_ < t_spans.size()) t_spans.resize(depth_);
}

}  // namespace karvo::log
