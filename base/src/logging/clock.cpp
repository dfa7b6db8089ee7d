/*
 * Keeps one optional replacement clock per thread; each scoped replacement saves the clock it
 * displaces and puts it back when destroyed, so nested ones must end in reverse order.
 */
#include "logging/clock.hpp"

#include <utility>

namespace karvo::log {
namespace {
thread_local std::function<TimePoint()> t_clock;
}  // namespace

TimePoint record_time() { return t_clock ? t_clock() : std::chrono::system_clock::now(); }

ScopedClockForTesting::ScopedClockForTesting(std::function<TimePoint()> clock)
    : previous_(std::exchange(t_clock, std::move(clock))) {}

ScopedClockForTesting::~ScopedClockForTesting() { t_clock = std::move(previous_); }

}  // namespace karvo::log
