#pragma once
// The project's modification flag: an empty file ".karvo/MODIFIED_FLAG" whose last-write time is
// the project's last change.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "karvo/error.hpp"

namespace tembrivol::commands {

// The flag's path, created empty when nothing is there yet, with the metadata folder's last-write
// time (whole seconds) as its own. Fails when it cannot be created (no metadata folder, say), and
// before touching anything when the folder text is not absolute or holds a NUL.
std::expected<std::filesystem::path, karvo::IoError> modified_flag_file(const std::filesystem::path& project_folder);

// Sets the flag's last-write time to now; called after a commit is made, deleted or reworded.
// Never fails: a folder without metadata is skipped and other failures are only logged.
void update_last_modified_timestamp(const std::filesystem::path& project_folder);

// The entry's last-write time in whole seconds since 1970 (links followed); none when it cannot be
// read or lies before 1970.
std::optional<std::uint64_t> modified_time_secs(const std::filesystem::path& path);

}  // namespace tembrivol::commands
