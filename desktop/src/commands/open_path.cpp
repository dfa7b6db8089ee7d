/*
 * Checks that the path is an existing folder, turns it into a URI through GIO and hands that to
 * the launcher. Each failure gives the same text.
 */
#include "commands/open_path.hpp"

#include <gio/gio.h>

#include <filesystem>

namespace tembrivol::commands {

bool launch_default_for_uri(const std::string& uri) {
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return launched != FALSE;
}

TextResult<nlohmann::json> open_path(const std::string& path, const UriLauncher& launch) {
    std::error_code ec;
    // With an error code, is_directory does not throw; a path that cannot be examined counts as no
    // folder.
    if (path.empty() || !std::filesystem::is_directory(path, ec)) return fail_text(kOpenFailed);
    // GIO makes a relative path absolute and escapes the URI.
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    const std::string uri_text = uri != nullptr ? uri : "";
    g_free(uri);
    g_object_unref(file);
    if (uri_text.empty() || !launch(uri_text)) return fail_text(kOpenFailed);
    return nlohmann::json(nullptr);
}

}  // namespace tembrivol::commands
