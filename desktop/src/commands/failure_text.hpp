#pragma once
// What a command answers on failure: one text. Operating-system failures read as the system's
// message followed by " (os error N)". The shell's window, tray and start-up operations answer the
// same way, since a window-mode command hands their error to the page as it is.

#include <expected>
#include <string>
#include <system_error>

#include "karvo/error.hpp"

namespace tembrivol::commands {

template <typename T>
using TextResult = std::expected<T, std::string>;

inline std::unexpected<std::string> fail_text(std::string text) { return std::unexpected(std::move(text)); }

// "No such file or directory (os error 2)".
using karvo::os_error_text;
std::string os_error_text(const std::error_code& ec);
std::string os_error_text(const karvo::IoError& error);
// The system's text of a failed file step of the library; the display text of any other error
// (which for a failed reference or head write names the system's failure).
std::string os_error_text(const karvo::KarvoError& error);

// The text every answer uses for a path that JSON cannot carry.
inline constexpr const char* kInvalidUtf8Path = "path contains invalid UTF-8 characters";

}  // namespace tembrivol::commands
