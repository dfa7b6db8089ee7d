#pragma once
// Appends records to one file per UTC day, "<prefix>.YYYY-MM-DD" in a folder. Each record goes to
// the file in a single write(), so processes and threads sharing the day's file never interleave
// inside a record; nothing is buffered, so a record is on disk when the call returns.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "logging/clock.hpp"

namespace karvo::log {

class DailyFileAppender {
public:
    // Opens the file of `now`'s day, creating the folder when the open fails. Null (and a line on
    // the standard error stream) when the file cannot be opened.
    static std::unique_ptr<DailyFileAppender> open(std::filesystem::path folder, std::string prefix, TimePoint now);

    ~DailyFileAppender();
    DailyFileAppender(const DailyFileAppender&) = delete;
    DailyFileAppender& operator=(const DailyFileAppender&) = delete;

    // Writes the record to the file of `now`'s day, switching files when the day changed. A record
    // that cannot be written is dropped and reported on the standard error stream.
    void write(std::string_view record, TimePoint now);

    // "<prefix>.YYYY-MM-DD" for the UTC day of `t`.
    static std::string file_name(std::string_view prefix, TimePoint t);

private:
    DailyFileAppender(std::filesystem::path folder, std::string prefix)
        : folder_(std::move(folder)), prefix_(std::move(prefix)) {}
    // Makes the file of `day` current; false (reported) when it cannot be opened.
    bool switch_to(std::chrono::sys_days day, TimePoint now);

    std::filesystem::path folder_;
    std::string prefix_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::chrono::sys_days day_{};
};

}  // namespace karvo::log
