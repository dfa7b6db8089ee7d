#pragma once
// Names in the registry: project ids and the files and folders of the application data folder that
// the registry reads and writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// Where the records of this module go; the dispatcher's own records use other targets.
inline constexpr std::string_view kProjectsLogTarget = "tembrivol::commands::vcs::projects";

// BLAKE3 of the folder text's bytes exactly as registered, 64 lower-case hexadecimal digits.
std::string project_id(std::string_view location);

// Whether `id` names a file directly inside one folder: not empty, not "." or "..", no "/", "\",
// NUL or drive prefix ("C:").
bool is_plain_file_name(std::string_view id);

// <app data>/projects
std::filesystem::path projects_dir(const std::filesystem::path& app_data_dir);

// <app data>/projects/<id>; nullopt for an id that is not a plain file name.
std::optional<std::filesystem::path> origin_file_path(const std::filesystem::path& app_data_dir, std::string_view id);

// <app data>/projects_covers as text; "projects_covers_dir path is not valid" when it is not UTF-8.
// The folder is not created here.
TextResult<std::string> projects_covers_dir(const std::filesystem::path& app_data_dir);

}  // namespace tembrivol::commands
