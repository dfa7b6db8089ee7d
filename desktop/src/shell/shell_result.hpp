#pragma once
// Every window, tray and start-up operation of the shell answers success or the platform's error,
// given as the text that a window-mode command answers to the page.

#include <expected>
#include <string>

namespace tembrivol::shell {

template <class T>
using ShellResult = std::expected<T, std::string>;

inline std::unexpected<std::string> shell_error(std::string text) {
    return std::unexpected(std::move(text));
}

}  // namespace tembrivol::shell
