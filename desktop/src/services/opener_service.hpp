#pragma once
// Opens a web address in the system's browser or mail program:
//   "plugin:opener|open_url"  {url}  null
// Only addresses that begin with "mailto:", "tel:" (each followed by a word character) or
// "http://" / "https://" followed by a word character, and hold no line break, are opened.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kOpenerServiceName = "opener";

bool is_openable_address(std::string_view url);

// Hands the address to the desktop's default handler, as one argument.
using UriLauncher = std::function<commands::TextResult<void>(const std::string& url)>;
UriLauncher default_uri_launcher();

std::shared_ptr<shell::PluginService> make_opener_service(UriLauncher launcher);

}  // namespace tembrivol::services
