#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace karvo::log {

// ".karvo/logs" under `home`, or "karvo/logs" under the system's temporary folder without one.
std::filesystem::path log_folder_for(const std::optional<std::string>& home);

}  // namespace karvo::log
