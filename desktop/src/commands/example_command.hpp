#pragma once
// A diagnostic command: prints the calling window and the application data folder.

#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// Prints "Window: <label>" and "app_dir <folder>" (empty without one) on standard output; answers null.
TextResult<nlohmann::json> example_command(std::string_view window_label);

}  // namespace tembrivol::commands
