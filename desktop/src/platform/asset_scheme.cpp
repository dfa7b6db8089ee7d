/*
 * Serves local files to pages, each read whole into memory after the file scope has resolved its
 * path. serve handles one request with the scope pointer given at registration: a failed step ends
 * the request through refuse, otherwise the bytes go back with a type derived from the file name.
 */
#include "platform/asset_scheme.hpp"

#include <memory>
#include <string>

#include "shell/app_assets.hpp"

namespace tembrivol::platform {
namespace {

// 67,108,864 bytes; a file of exactly this size is still served.
constexpr gsize kMaxAssetBytes = 64 * 1024 * 1024;

void refuse(WebKitURISchemeRequest* request, const char* text) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, text);
    webkit_uri_scheme_request_finish_error(request, error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto& scope = *static_cast<const services::FileScope*>(data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    g_autofree gchar* decoded = raw_path == nullptr ? nullptr : g_uri_unescape_string(raw_path, nullptr);
    if (decoded == nullptr) return refuse(request, "not a path");
    const std::string path(decoded);
    // Reading uses the resolved path, not the requested one, so the file that is opened is the one
    // the scope approved.
    const auto allowed = scope.resolve(path);
    if (!allowed) return refuse(request, "path not allowed");
    // Frees the contents on the early return for a file that was read but is too large.
    g_autofree gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(allowed->c_str(), &contents, &size, nullptr) || size > kMaxAssetBytes) {
        return refuse(request, "cannot read the file");
    }
    // The stream owns the contents from here.
    g_autoptr(GInputStream) stream =
        g_memory_input_stream_new_from_data(g_steal_pointer(&contents), static_cast<gssize>(size), g_free);
    const std::string mime(shell::mime_type_for(allowed->filename().string()));
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), mime.c_str());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const services::FileScope& scope) {
    // The scope is passed by pointer, not copied, hence no destroy callback. The cast only fits
    // the untyped parameter; serve reads it as const again.
    webkit_web_context_register_uri_scheme(context, kAssetScheme, serve, const_cast<services::FileScope*>(&scope),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace tembrivol::platform
