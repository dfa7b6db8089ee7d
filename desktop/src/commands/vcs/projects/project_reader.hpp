#pragma once
// Reading the registry. Every read builds the projects afresh from their origin files; reading a
// project creates its missing modification flag.

#include <filesystem>
#include <string_view>
#include <vector>

#include "commands/failure_text.hpp"
#include "commands/vcs/projects/origin_file.hpp"
#include "commands/vcs/projects/project.hpp"

namespace tembrivol::commands {

inline constexpr const char* kNotAFile = "Not a file";

// The origin file's record: "Not a file" unless a regular file is there (links followed), the
// system's text when it cannot be read, "stream did not contain valid UTF-8", or the parser's text.
TextResult<ProjectOriginFile> read_origin_file(const std::filesystem::path& origin_file);

// The project of one origin file, named by the file's name.
TextResult<Project> read_project(const std::filesystem::path& origin_file);

// The project of `id`; "Not a file" also for an id that is not a plain file name.
TextResult<Project> load_project(const std::filesystem::path& app_data_dir, std::string_view id);

// Every project, in the order the folder lists its entries. An entry that cannot be read as a
// project (a malformed record, a folder) is left out with an error record naming it; only a folder
// that cannot be listed fails the list.
TextResult<std::vector<Project>> list_projects(const std::filesystem::path& app_data_dir);

}  // namespace tembrivol::commands
