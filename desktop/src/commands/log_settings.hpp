#pragma once
// The stored log level and the log-filter variable that carries it to the library's logging; the
// library's log folder and its clean-up; the unused "LOG_DIR" variable.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

inline constexpr const char* kDefaultLogLevel = "error";
inline constexpr const char* kLogDirVariable = "LOG_DIR";

// The level stored in ".log.dat" under the log-filter variable's name; "error" when the file, the
// key or a text value is missing. Fails only without an application data folder.
TextResult<std::string> read_log_level();

// Answers the stored level as a JSON string.
TextResult<nlohmann::json> get_log_level();

// Stores `level` as the only key of ".log.dat", puts it into the log-filter variable and prints
// "set_log_level <level>". A level with a NUL character is refused before anything changes.
TextResult<nlohmann::json> set_log_level(const std::string& level);

// Sets "LOG_DIR"; a folder text with a NUL character is refused.
TextResult<nlohmann::json> set_log_dir(const std::string& dir);

// The library's log folder as a JSON string; neither created nor tested.
TextResult<nlohmann::json> get_log_dir();

// Removes every entry of the log folder whose last-write time is older than `days` days, as a file
// (a folder that old fails the call). The first failure ends the call with the system's text.
TextResult<nlohmann::json> cleanup_log_files(std::uint64_t days);

}  // namespace tembrivol::commands
