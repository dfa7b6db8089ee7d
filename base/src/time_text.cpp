/*
 * Writes a time point as text such as 2024-01-02T03:04:05.678Z. Both overloads split the time into
 * a day and the remainder within it, then hand that remainder over in nanoseconds to one shared
 * formatter.
 */
#include "base/time_text.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>

namespace karvo {
namespace {

using namespace std::chrono;

std::string format(sys_days day, std::int64_t nanos_of_day) {
    const year_month_day date{day};
    const int y = static_cast<int>(date.year());
    std::string out;
    if (y >= 0 && y <= 9999) {
        out = fmt::format("{:04}", y);
    } else {
        // Years outside 0 to 9999 carry a sign: 10000 becomes +10000 and -5 becomes -0005.
        out = fmt::format("{}{:04}", y < 0 ? '-' : '+', std::abs(y));
    }
    const std::int64_t seconds_of_day = nanos_of_day / 1'000'000'000;
    const std::int64_t nanos = nanos_of_day % 1'000'000'000;
    out += fmt::format("-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), seconds_of_day / 3600, seconds_of_day / 60 % 60,
                       seconds_of_day % 60);
    if (nanos != 0) {
        // Takes the shortest of three, six or nine digits that loses nothing: 500'000'000 gives
        // .500 and 1'500 gives .000001500.
        if (nanos % 1'000'000 == 0)
            out += fmt::format(".{:03}", nanos / 1'000'000);
        else if (nanos % 1'000 == 0)
            out += fmt::format(".{:06}", nanos / 1'000);
        else
            out += fmt::format(".{:09}", nanos);
    }
    out += 'Z';
    return out;
}

}  // namespace

std::string time_text(sys_time<nanoseconds> time) {
    // Rounding down keeps the remainder non-negative before 1970.
    const sys_days day = floor<days>(time);
    return format(day, (time - day).count());
}

std::string time_text(sys_time<milliseconds> time) {
    const sys_days day = floor<days>(time);
    return format(day, (time - day).count() * 1'000'000);
}

}  // namespace karvo
