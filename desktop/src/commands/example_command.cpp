/*
 * Prints the calling window's label and the application data folder on standard output. A folder
 * that cannot be resolved prints as empty text, and the command still succeeds.
 */
#include "commands/example_command.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "commands/app_dirs.hpp"

namespace tembrivol::commands {

TextResult<nlohmann::json> example_command(std::string_view window_label) {
    const auto app_dir = resolve_app_data_dir();
    fmt::print("Window: {}\napp_dir {}\n", window_label, app_dir ? app_dir->string() : std::string());
    std::fflush(stdout);
    return nlohmann::json(nullptr);
}

}  // namespace tembrivol::commands
