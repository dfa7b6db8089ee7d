/*
 * Works out the application's data folder from the environment and, as a separate step, creates
 * the folders inside a given one.
 */
#include "commands/app_dirs.hpp"

#include <array>

#include "base/env.hpp"
#include "commands/app_identity.hpp"

namespace tembrivol::commands {

TextResult<std::filesystem::path> resolve_app_data_dir() {
    // XDG: a relative value is to be ignored.
    if (auto xdg = karvo::env::get("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        // With XDG_DATA_HOME set to "/data" the result is "/data/" followed by kIdentifier; an
        // unset, empty or relative value falls through to the home folder.
        return std::filesystem::path(*xdg) / kIdentifier;
    }
    if (auto home = karvo::env::home_dir()) return std::filesystem::path(*home) / ".local/share" / kIdentifier;
    return fail_text(kAppDataDirNotFound);
}

TextResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir) {
    const std::array<std::filesystem::path, 3> folders{app_data_dir / kLogsDirName, app_data_dir / kProjectsDirName,
                                                       app_data_dir / kProjectsCoversDirName};
    for (const auto& folder : folders) {
        std::error_code ec;
        // A folder that already exists is not an error here, so the call can be repeated.
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail_text(os_error_text(ec));
    }
    return {};
}

}  // namespace tembrivol::commands
