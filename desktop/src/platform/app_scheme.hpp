#pragma once
// The app:// scheme on a web context: the embedded interface, with its content security policy.

#include <webkit2/webkit2.h>

#include <string>

namespace tembrivol::platform {

// Registers the scheme on `context` and marks it secure, so that pages served on it get web
// storage and a secure context. Every page and asset is served under `content_security_policy`.
void register_app_scheme(WebKitWebContext* context, const std::string& content_security_policy);

}  // namespace tembrivol::platform
