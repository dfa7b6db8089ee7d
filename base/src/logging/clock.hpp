#pragma once
// The time source of log records. Tests replace it for their own thread to cross a UTC midnight
// without waiting for one.

#include <chrono>
#include <functional>

namespace karvo::log {

using TimePoint = std::chrono::system_clock::time_point;

// The calling thread's current time: the system clock unless a test replaced it.
TimePoint record_time();

class ScopedClockForTesting {
public:
    explicit ScopedClockForTesting(std::function<TimePoint()> clock);
    ~ScopedClockForTesting();
    ScopedClockForTesting(const ScopedClockForTesting&) = delete;
    ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;

private:
    std::function<TimePoint()> previous_;
};

}  // namespace karvo::log
