/*
 * Checks the build's service settings and derives from them the page's security policy and its
 * start-up script. Raw settings go through the filter first; the policy and the script are then
 * made from what it kept, so both describe the same services. The script builder does no checking
 * of its own and relies on that order.
 */
#include "shell/hosted_services.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/json_text.hpp"

namespace tembrivol::shell {
namespace {

bool is_loopback(std::string_view host) { return host == "localhost" || host == "[::1]" || host.starts_with("127."); }

// The casts matter: the character functions are undefined for negative values, which a plain char
// can hold for bytes from 0x80 up. Those bytes are refused as well.
bool breaks_a_policy_source(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == ';' || c == ',' || c == '\'' || c == '"' ||
           static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f;
}

// Host and port: letters, digits, '-', '.', one ':' before the port, or a bracketed IPv6 address.
bool is_host_and_port(std::string_view authority) {
    if (authority.empty()) return false;
    return std::all_of(authority.begin(), authority.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == ':' || c == '[' ||
               c == ']';
    });
}

// Public keys are tokens (a web token's three base64url parts, or a vendor prefix with letters and
// digits): nothing that could change the start-up script's meaning or a request header.
bool is_key(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
    });
}

std::string without_trailing_slash(std::string address) {
    while (address.ends_with('/')) address.pop_back();
    return address;
}

}  // namespace

std::optional<std::string> service_origin(std::string_view address) {
    if (std::any_of(address.begin(), address.end(), breaks_a_policy_source)) return std::nullopt;
    std::string_view scheme;
    if (address.starts_with("https://")) {
        scheme = "https";
    } else if (address.starts_with("http://")) {
        scheme = "http";
    } else {
        return std::nullopt;
    }
    // The 3 skips "://".
    const std::string_view rest = address.substr(scheme.size() + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // '@' is not among the accepted characters, which is what refuses user information.
    if (!is_host_and_port(authority)) return std::nullopt;
    // A bracketed host contains colons itself, so it ends at ']' and not at the first ':'. Without
    // a ']' the position wraps round to 0, the host is empty and the next test refuses it.
    const std::string_view host = authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1)
                                                             : authority.substr(0, authority.find(':'));
    if (host.empty() || host == ".") return std::nullopt;
    if (scheme == "http" && !is_loopback(host)) return std::nullopt;
    return std::string(scheme) + "://" + std::string(authority);
}

HostedServices usable_hosted_services(const HostedServices& raw, std::ostream& err) {
    HostedServices usable;
    // A service is kept whole or not at all: one field without the other is refused with a
    // message, while two empty fields mean "not configured" and are passed over silently. This
    // lets has_account() look at the address alone.
    if (!raw.account_url.empty() || !raw.account_key.empty()) {
        if (service_origin(raw.account_url) && is_key(raw.account_key)) {
            // The address has passed the origin check and so has a host, which stops the trimming
            // before it could reach the "://".
            usable.account_url = without_trailing_slash(raw.account_url);
            usable.account_key = raw.account_key;
        } else {
            err << "the account service is left out: its address must be https:// (http:// on this "
                   "machine only) and its key a token\n";
        }
    }
    if (!raw.analytics_host.empty() || !raw.analytics_key.empty()) {
        if (service_origin(raw.analytics_host) && is_key(raw.analytics_key)) {
            usable.analytics_host = without_trailing_slash(raw.analytics_host);
            usable.analytics_key = raw.analytics_key;
        } else {
            err << "the analytics service is left out: its address must be https:// (http:// on "
                   "this machine only) and its key a token\n";
        }
    }
    return usable;
}

std::string content_security_policy(const HostedServices& services) {
    std::string connect = "connect-src 'self'";
    std::vector<std::string> origins;
    for (const std::string* address : {&services.account_url, &services.analytics_host}) {
        if (address->empty()) continue;
        const auto origin = service_origin(*address);
        if (origin && std::find(origins.begin(), origins.end(), *origin) == origins.end()) {
            origins.push_back(*origin);
            connect += " " + *origin;
        }
    }
    // The service origins widen connect-src alone; scripts stay limited to the page's own origin,
    // while images and media may come from any https address.
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob: https: asset:; font-src 'self' data:; media-src 'self' data: blob: https:; " +
           connect + "; object-src 'none'; base-uri 'self'; frame-ancestors 'none'";
}

std::string hosted_services_script(const HostedServices& services) {
    // Both names are present in the object even when null, so a page can test them without
    // checking that they exist.
    nlohmann::json handed = {{"account", nullptr}, {"analytics", nullptr}};
    if (services.has_account()) handed["account"] = {{"url", services.account_url}, {"key", services.account_key}};
    if (services.has_analytics()) {
        handed["analytics"] = {{"host", services.analytics_host}, {"key", services.analytics_key}};
    }
    return "window.__tembrivol_hosted_services = " + json_text(handed) + ";";
}

}  // namespace tembrivol::shell
