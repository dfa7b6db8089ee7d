#pragma once
// The two hosted services the interface talks to: the account service (sign-in) and the analytics
// service (usage events). Both are settings of the build; with neither set, the sign-in gate is off
// and no usage event leaves the machine. Pages learn them from a start-up script, and the page's
// content security policy lets connections reach exactly their addresses.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tembrivol::shell {

struct HostedServices {
    // The account service's address and its public anonymous key; both empty when none.
    std::string account_url;
    std::string account_key;
    // The analytics service's address and project key; both empty when none.
    std::string analytics_host;
    std::string analytics_key;

    bool has_account() const { return !account_url.empty(); }
    bool has_analytics() const { return !analytics_host.empty(); }
    bool operator==(const HostedServices&) const = default;
};

// The "scheme://host[:port]" of `address`, or nullopt when it is not one the page may connect to:
// HTTPS to any host, or plain HTTP to this machine's loopback only (credentials never travel in
// clear over a network). An address with characters that could end a policy source (white
// space, quotes, ";" or ",") or with user information is refused too.
std::optional<std::string> service_origin(std::string_view address);

// `raw` with every service whose address or key is unusable left out, each refusal written to
// `err` (naming the service, never the key). An address keeps its path but loses a trailing "/".
HostedServices usable_hosted_services(const HostedServices& raw, std::ostream& err);

// The page's policy: only the application's own scripts; connections to the page's origin and to
// the origins of the configured services, nothing else.
std::string content_security_policy(const HostedServices& services);

// The start-up script that hands the configured services to every page as
// `window.__tembrivol_hosted_services` ({account: {url, key} | null, analytics: {host, key} | null}).
std::string hosted_services_script(const HostedServices& services);

}  // namespace tembrivol::shell
