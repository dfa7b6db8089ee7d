#include "logging/log_folder.hpp"

#include "base/env.hpp"
#include "base/logging.hpp"

namespace karvo::log {

std::filesystem::path log_folder_for(const std::optional<std::string>& home) {
    // The suffixes are joined as one text, "/" included, whatever the platform's separator.
    if (home) return std::filesystem::path(*home) / ".karvo/logs";
    return env::temp_dir() / "karvo/logs";
}

std::filesystem::path log_folder() { return log_folder_for(env::home_dir()); }

}  // namespace karvo::log
