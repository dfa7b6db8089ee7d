/*
 * Checks that time_text writes a system-clock time as UTC text ending in Z, with a fraction and a
 * year only as long as the value needs.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/time_text.hpp"

namespace karvo {
namespace {

using namespace std::chrono;

TEST(TimeText, FractionOnlyAsLongAsNeeded) {
    // The same second as 1'700'000'000 seconds after 1970, but held in nanoseconds: the digits
    // follow the value in groups of three, so 500us gives .000500.
    const sys_time<nanoseconds> second{sys_days{2023y / November / 14} + 22h + 13min + 20s};
    EXPECT_EQ(time_text(sys_time<milliseconds>{milliseconds{1'700'000'000'123}}), "2023-11-14T22:13:20.123Z");
    EXPECT_EQ(time_text(sys_time<milliseconds>{milliseconds{1'700'000'000'000}}), "2023-11-14T22:13:20Z");
    EXPECT_EQ(time_text(sys_time<milliseconds>{milliseconds{5}}), "1970-01-01T00:00:00.005Z");
    EXPECT_EQ(time_text(second + 500us), "2023-11-14T22:13:20.000500Z");
    EXPECT_EQ(time_text(second + 123'456'700ns), "2023-11-14T22:13:20.123456700Z");
}

TEST(TimeText, TimesBefore1970AndYearsBeyondFourDigits) {
    // Half a second before 1970 falls in second 23:59:59, and the fraction counts forward from
    // there.
    EXPECT_EQ(time_text(sys_time<milliseconds>{milliseconds{-500}}), "1969-12-31T23:59:59.500Z");
    EXPECT_EQ(time_text(sys_time<milliseconds>{sys_days{year{-1} / January / 1}}), "-0001-01-01T00:00:00Z");
    EXPECT_EQ(time_text(sys_time<milliseconds>{sys_days{year{10000} / March / 2} + 1ms}), "+10000-03-02T00:00:00.001Z");
    EXPECT_EQ(time_text(sys_time<milliseconds>{sys_days{year{0} / January / 1}}), "0000-01-01T00:00:00Z");
}

}  // namespace
}  // namespace karvo
