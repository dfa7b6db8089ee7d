#pragma once
// The text of a UTC date-time: year-month-dayThh:mm:ss, a fraction only when the sub-second part is
// not zero (3 digits for whole milliseconds, 6 for whole microseconds, else 9), and "Z". Years
// outside 0 to 9999 carry their sign and at least four digits ("+10000", "-0001").

#include <chrono>
#include <string>

namespace karvo {

std::string time_text(std::chrono::sys_time<std::chrono::nanoseconds> time);
// Times in milliseconds reach further than nanoseconds can; this form takes them without loss.
std::string time_text(std::chrono::sys_time<std::chrono::milliseconds> time);

}  // namespace karvo
