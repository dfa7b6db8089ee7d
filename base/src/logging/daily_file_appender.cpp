/*
 * Keeps one descriptor open for the current UTC day and passes each record to the system whole.
 * The factory makes the object and switches it to its first day; later writes compare their own
 * day with the stored one and switch again when it differs. Failures are printed to standard error
 * instead of being logged. The descriptor, day and path change together and without a lock here.
 */
#include "logging/daily_file_appender.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"

namespace karvo::log {
namespace {

std::string system_message(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string shown(const std::filesystem::path& path) { return text::quoted(path.native()); }

// floor rounds towards the past, so one second before the epoch falls on 1969-12-31; a
// duration_cast would round towards zero and give 1970-01-01.
std::chrono::sys_days utc_day(TimePoint t) { return std::chrono::floor<std::chrono::days>(t); }

int open_for_append(const std::filesystem::path& path) {
    int fd;
    do {
        // O_APPEND makes the kernel move to the end of the file for each write, which several
        // writers of one file depend on. O_CLOEXEC keeps the descriptor out of programs started by
        // exec.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::string DailyFileAppender::file_name(std::string_view prefix, TimePoint t) {
    const std::chrono::year_month_day date(utc_day(t));
    return fmt::format("{}.{:04}-{:02}-{:02}", prefix, static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::unique_ptr<DailyFileAppender> DailyFileAppender::open(std::filesystem::path folder, std::string prefix,
                                                           TimePoint now) {
    std::unique_ptr<DailyFileAppender> appender(new DailyFileAppender(std::move(folder), std::move(prefix)));
    if (!appender->switch_to(utc_day(now), now)) return nullptr;
    return appender;
}

DailyFileAppender::~DailyFileAppender() {
    if (fd_ >= 0) ::close(fd_);
}

bool DailyFileAppender::switch_to(std::chrono::sys_days day, TimePoint now) {
    std::filesystem::path path = folder_ / file_name(prefix_, now);
    int fd = open_for_append(path);
    if (fd < 0) {
        // The folder may not exist yet (first run, or removed since): make it and try once more.
        std::error_code ignored;
        // The outcome can be ignored: if the folder is still missing, the second open fails and
        // its error is reported.
        std::filesystem::create_directories(folder_, ignored);
        fd = open_for_append(path);
    }
    if (fd < 0) {
        // Saved first, since the formatting and printing that follow may overwrite errno.
        const int error = errno;
        fmt::print(stderr, "karvo: cannot open log file {}: {}\n", shown(path), system_message(error));
        return false;
    }
    // The old file is closed only once the new one is open. After a failed switch fd_ and day_
    // keep their old values, so the next record of the new day tries again.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    day_ = day;
    path_ = std::move(path);
    return true;
}

void DailyFileAppender::write(std::string_view record, TimePoint now) {
    // Any difference counts, also backwards: a record stamped with the previous day reopens that
    // day's file.
    if (const auto day = utc_day(now); fd_ < 0 || day != day_) {
        if (!switch_to(day, now)) return;
    }
    ssize_t written;
    do {
        written = ::write(fd_, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        const int error = errno;
        fmt::print(stderr, "karvo: log record dropped, write to {} failed: {}\n", shown(path_), system_message(error));
    } else if (static_cast<std::size_t>(written) != record.size()) {
        // Writing the rest in a second call could land inside another writer's record.
        fmt::print(stderr, "karvo: log record cut short in {} ({} of {} bytes written)\n", shown(path_), written,
                   record.size());
    }
}

}  // namespace karvo::log
