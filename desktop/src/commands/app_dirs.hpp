#pragma once
// The application's own data folder and the folders it must hold.

#include <filesystem>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

inline constexpr std::string_view kLogsDirName = "logs";
inline constexpr std::string_view kProjectsDirName = "projects";
inline constexpr std::string_view kProjectsCoversDirName = "projects_covers";
inline constexpr std::string_view kLogLevelStoreName = ".log.dat";

inline constexpr const char* kAppDataDirNotFound = "App data directory not found";

// "$XDG_DATA_HOME/<identifier>" when that variable holds an absolute path, else
// "<home>/.local/share/<identifier>"; "App data directory not found" without a home folder.
// Creates nothing.
TextResult<std::filesystem::path> resolve_app_data_dir();

// Creates "logs", "projects" and "projects_covers" (with missing parents) in this order; the first
// failure is answered with the system's text and the later folders are not created.
TextResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir);

}  // namespace tembrivol::commands
