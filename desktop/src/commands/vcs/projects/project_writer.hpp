#pragma once
// Writing the registry: linking a folder and renaming a project. Origin files are written aside in
// the application data folder and put in place whole, so a reader never sees a partial record.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

inline constexpr const char* kAlreadyLinked = "该文件夹已关联，无需重复关联";

// Registers `location` (kept exactly as given) and answers its id. When anything is at the id's
// origin file already, also when another registration wins a race for it, the answer is
// "该文件夹已关联，无需重复关联". A failed registration leaves no origin file behind.
TextResult<std::string> add_project_origin_file(const std::filesystem::path& app_data_dir, const std::string& location,
                                                const std::optional<std::string>& name);

// Stores `name` (an empty text included) as the project's name, keeping location and description;
// answers `id` as given.
TextResult<std::string> rename_project_record(const std::filesystem::path& app_data_dir, std::string_view id,
                                              const std::string& name);

}  // namespace tembrivol::commands
