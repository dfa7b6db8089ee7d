#pragma once
// Every window, tray and start-up operation of the shell answers success or the platform's error,
// given as the text that a window-mode command answers to the page: the commands' own result.

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

template <class T>
using ShellResult = commands::TextResult<T>;

inline std::unexpected<std::string> shell_error(std::string text) { return commands::fail_text(std::move(text)); }

}  // namespace tembrivol::shell
