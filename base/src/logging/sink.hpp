#pragma once
// One installed set-up: the level filter, the layout and the day's file, fixed at installation.

#include <memory>
#include <span>
#include <string_view>

#include "base/logging.hpp"
#include "logging/daily_file_appender.hpp"
#include "logging/filter.hpp"
#include "logging/layout.hpp"

namespace karvo::log {

class Sink {
public:
    // A null appender makes a sink that discards every record.
    Sink(LevelFilter filter, Layout layout, std::unique_ptr<DailyFileAppender> appender)
        : filter_(std::move(filter)), layout_(layout), appender_(std::move(appender)) {}

    // The most verbose level this sink could write; kOff when it writes nothing.
    LevelCeiling ceiling() const { return appender_ ? filter_.ceiling() : kOff; }
    bool admits(Level level, std::string_view target) const { return appender_ && filter_.admits(level, target); }

    // Formats the record in full and hands it to the file in one write. `spans` are the thread's
    // open spans, outermost first; only those whose target admits info records are shown.
    void write(const RecordView& record, std::span<const OpenSpan> spans, TimePoint now);

private:
    LevelFilter filter_;
    Layout layout_;
    std::unique_ptr<DailyFileAppender> appender_;
};

}  // namespace karvo::log
