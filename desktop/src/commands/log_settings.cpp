/*
 * Keeps the log level in a store file and in the environment variable that filters the log, and
 * removes old entries from the log folder. Reading takes the level from the store file and not
 * from the variable; setting writes both. Clean-up works out one cutoff time before it walks the
 * folder and compares each entry's last-write time with it.
 */
#include "commands/log_settings.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/env.hpp"
#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/app_dirs.hpp"
#include "commands/store_file.hpp"

namespace tembrivol::commands {
namespace {

// Environment values are C strings that end at the first NUL, so such a text would be cut short
// there.
bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Now minus `days` days; nullopt when that lies before the earliest time the clock can hold, so
// that nothing counts as older.
std::optional<timespec> cutoff_before_now(std::uint64_t days) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr std::int64_t kSecondsPerDay = 86400;
    // Guards the multiplication below: up to this limit, days times 86400 fits in 64 signed bits.
    // The test is made on the unsigned value, so a huge count cannot turn negative in the cast.
    if (days > static_cast<std::uint64_t>(INT64_MAX / kSecondsPerDay)) return std::nullopt;
    std::int64_t cutoff_seconds = 0;
    if (__builtin_sub_overflow(static_cast<std::int64_t>(now.tv_sec), static_cast<std::int64_t>(days) * kSecondsPerDay,
                               &cutoff_seconds)) {
        return std::nullopt;
    }
    // With a clock of 200000 seconds and 1 day, the cutoff is 200000 - 86400 = 113600 seconds.
    // With 0 days it is the present moment, so everything written before the call counts as older.
    return timespec{.tv_sec = cutoff_seconds, .tv_nsec = now.tv_nsec};
}

bool earlier(const timespec& a, const timespec& b) {
    // Strict comparison: an entry written exactly at the cutoff is kept. The nanoseconds decide
    // only when the seconds are equal.
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

TextResult<std::string> read_log_level() {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    const auto store = load_store_file(*app_dir / kLogLevelStoreName);
    // A store that cannot be loaded is no failure here; it leads to the default level, as a
    // missing key does.
    if (store) {
        const auto value = store->find(karvo::log::kFilterVariable);
        if (value != store->end() && value->is_string()) return value->get<std::string>();
    }
    return std::string(kDefaultLogLevel);
}

TextResult<nlohmann::json> get_log_level() {
    auto level = read_log_level();
    if (!level) return fail_text(level.error());
    return nlohmann::json(*level);
}

TextResult<nlohmann::json> set_log_level(const std::string& level) {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    if (holds_nul(level)) return fail_text("log level contains a NUL character");
    // The store starts empty: the saved file holds this one key and nothing else.
    nlohmann::json store = nlohmann::json::object();
    store[karvo::log::kFilterVariable] = level;
    // The variable is set before the file is saved and is not put back, so after a failed save the
    // new level stays in this process while the call answers the failure.
    karvo::env::set(karvo::log::kFilterVariable, level);
    fmt::print("set_log_level {}\n", level);
    std::fflush(stdout);
    if (auto saved = save_store_file(*app_dir / kLogLevelStoreName, store); !saved) return fail_text(saved.error());
    return nlohmann::json(nullptr);
}

TextResult<nlohmann::json> set_log_dir(const std::string& dir) {
    if (holds_nul(dir)) return fail_text("log folder contains a NUL character");
    karvo::env::set(kLogDirVariable, dir);
    return nlohmann::json(nullptr);
}

TextResult<nlohmann::json> get_log_dir() {
    const std::string folder = karvo::log::log_folder().native();
    if (!karvo::text::is_valid_utf8(folder)) return fail_text(kInvalidUtf8Path);
    return nlohmann::json(folder);
}

TextResult<nlohmann::json> cleanup_log_files(std::uint64_t days) {
    const std::filesystem::path folder = karvo::log::log_folder();
    const std::optional<timespec> cutoff = cutoff_before_now(days);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A log folder that does not exist or cannot be opened ends the call here.
    if (ec) return fail_text(os_error_text(ec));
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& entry = it->path();
        struct stat st {};
        // stat follows links, so a link is judged by the age of its target, and a link without a
        // target fails the call. This runs even without a cutoff.
        if (::stat(entry.c_str(), &st) != 0) return fail_text(os_error_text(errno));
        // Removed as a file: a link goes, never what it points to; an old folder fails the call.
        if (cutoff && earlier(st.st_mtim, *cutoff) && ::unlink(entry.c_str()) != 0) {
            return fail_text(os_error_text(errno));
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished; only this test tells the two apart.
    if (ec) return fail_text(os_error_text(ec));
    return nlohmann::json(nullptr);
}

}  // namespace tembrivol::commands
