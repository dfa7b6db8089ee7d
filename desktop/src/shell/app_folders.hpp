#pragma once
// The application's own data folder as start-up needs it: where it is, the folders it must hold,
// and the stored log level.

#include <filesystem>
#include <string>

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

class AppFolders {
public:
    virtual ~AppFolders() = default;
    // The per-user data folder named after the application's identifier; an error when there is
    // none. Creates nothing.
    virtual commands::TextResult<std::filesystem::path> resolve_app_data_dir() = 0;
    // Creates "logs", "projects" and "projects_covers" in it; the first failure is answered.
    virtual commands::TextResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir) = 0;
    // The level stored in ".log.dat" ("error" when nothing readable is stored).
    virtual commands::TextResult<std::string> read_log_level() = 0;
};

}  // namespace tembrivol::shell
