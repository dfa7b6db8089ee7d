#pragma once
// Opening (and, when asked, initialising) a repository, and reading the library's configuration.

#include <filesystem>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// The environment variable that names the configuration file itself (not its folder).
inline constexpr const char* kConfigPathVariable = "CONFIG_DIR";
// Where the configuration file lives under the home folder when "CONFIG_DIR" is not set.
inline constexpr const char* kHomeConfigPath = ".config/karvo/config.toml";

// Loads the nearest ".env", reads the configuration, checks that `path` has a metadata folder
// (creating "objects", "refs" and "KARVOIGNORE" in a new one when `initialize` is set) and makes
// sure the default colour marks exist. `path` is kept exactly as given.
// Errors: what load_config returns; `ProjectNotFound` when there is no metadata folder and
// `initialize` is false; `Io` when initialising or creating the marks fails. A metadata folder that
// this call began to lay out and could not finish is removed again.
Result<Repository> open_repository(const std::filesystem::path& path, bool initialize);

// Reads the configuration file named by "CONFIG_DIR", else the one under the home folder, creating
// it empty when it is missing. `ConfigFileNotFound` without either, `Io` when it cannot be created
// or read as UTF-8, `InvalidConfigFile` when it is not TOML or "log_dir" is not a string.
Result<Config> load_config();

// The configuration in a configuration file's text: `InvalidConfigFile` when it is not TOML or
// "log_dir" is not a string.
Result<Config> parse_config(std::string_view text);

}  // namespace karvo
