#pragma once
// Unlinking a project: its origin file and its history go, the user's own files stay.

#include <filesystem>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// Removes the origin file of `id`, then the project's metadata folder with everything inside. The
// metadata folder stays when another registered project's location is the same folder (written
// another way: a trailing "/", a link, "./"), since that history is still in use, and when the
// location is not an absolute folder text (empty, relative, holding a NUL). A missing or
// unreadable origin file fails the call before anything is removed.
TextResult<void> remove_project(const std::filesystem::path& app_data_dir, std::string_view id);

}  // namespace tembrivol::commands
