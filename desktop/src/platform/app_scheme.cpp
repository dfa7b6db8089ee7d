/*
 * Answers page requests for the interface from bytes compiled into the executable. WebKit calls
 * serve with the policy string given at registration; serve decodes the path, lets the shell's
 * asset rules pick a file and a status, then looks the bytes up. The found file and the 404 both
 * leave through finish, so each response carries the same content security policy.
 */
#include "platform/app_scheme.hpp"

#include <string>

#include "platform/embedded_assets.hpp"
#include "shell/app_assets.hpp"

namespace tembrivol::platform {
namespace {

// Borrows `body`: the stream takes its own reference, so the caller may release its own as soon as
// this returns.
void finish(WebKitURISchemeRequest* request, int status, GBytes* body, const std::string& mime_type,
            const std::string& policy) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void not_found(WebKitURISchemeRequest* request, const std::string& policy) {
    static constexpr char kText[] = "not found";
    // sizeof counts the terminating zero: 10 for this text, so the body is 9 bytes.
    g_autoptr(GBytes) body = g_bytes_new_static(kText, sizeof kText - 1);
    finish(request, 404, body, "text/plain", policy);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const std::string& policy = *static_cast<const std::string*>(data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    // Unescaping gives null for a malformed escape such as "%zz", which ends as a 404 like a
    // missing path.
    g_autofree char* path = raw_path == nullptr ? nullptr : g_uri_unescape_string(raw_path, nullptr);
    if (path == nullptr) {
        not_found(request, policy);
        return;
    }
    // The callback only tells whether an asset exists and drops its reference at once; the bytes
    // sent are looked up again below, under the name in the answer.
    const shell::AssetAnswer answer = shell::answer_asset_request(path, [](std::string_view asset) {
        g_autoptr(GBytes) bytes = lookup_interface_asset(asset);
        return bytes != nullptr;
    });
    // A status other than 200 leaves the body null and so becomes the plain 404.
    g_autoptr(GBytes) body = answer.status == 200 ? lookup_interface_asset(answer.asset) : nullptr;
    if (body == nullptr) {
        not_found(request, policy);
        return;
    }
    finish(request, answer.status, body, answer.mime_type, policy);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const std::string& content_security_policy) {
    const std::string scheme(shell::kAppScheme);
    // Requests arrive after this function has returned, so the policy is copied to the heap;
    // WebKit frees the copy through the callback when it drops the registration.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, new std::string(content_security_policy),
                                           [](gpointer policy) { delete static_cast<std::string*>(policy); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tembrivol::platform
