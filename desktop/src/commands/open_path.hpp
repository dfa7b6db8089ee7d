#pragma once
// The system's "open" action for a folder: it shows in the file manager.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

inline constexpr const char* kOpenFailed = "IO error";

// Starts the default handler of a "file://" URI; false when none could be started.
using UriLauncher = std::function<bool(const std::string& uri)>;

// The desktop's default handler, through GIO.
bool launch_default_for_uri(const std::string& uri);

// Opens `path` when it is an existing folder (a link to one counts): the launcher gets its absolute
// "file://" URI. Anything else, files included, is answered "IO error" without launching anything:
// the default action for a file can run it.
TextResult<nlohmann::json> open_path(const std::string& path, const UriLauncher& launch = launch_default_for_uri);

}  // namespace tembrivol::commands
