/*
 * Checks how hosted service settings become text for a web page: an address is reduced to an
 * origin or refused, accepted origins become connect-src sources in the content security policy,
 * and the settings are handed over as a script that assigns JSON. Settings are written as literals
 * in the order account address, account key, analytics address, analytics key. The tests share no
 * state, and directives are compared as exact text, so a change of source order or spacing fails
 * here.
 */
#include "shell/hosted_services.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

namespace tembrivol::shell {
namespace {

// Cuts from the first match of the name plus a space up to, but without, the next semicolon. For a
// last directive with no semicolon the count is huge and substr clamps it to the end of the text.
// An absent directive gives an empty text.
std::string directive(const std::string& policy, const std::string& name) {
    const auto from = policy.find(name + " ");
    if (from == std::string::npos) return "";
    return policy.substr(from, policy.find(';', from) - from);
}

TEST(HostedServices, OnlyHttpsOrLoopbackHttpAddressesBecomeOrigins) {
    const struct {
        const char* address;
        std::optional<std::string> origin;
    } cases[] = {
        {"https://abc.accounts.example.com", "https://abc.accounts.example.com"},
        {"https://eu.example.com:8443/ingest/", "https://eu.example.com:8443"},
        {"http://127.0.0.1:5123", "http://127.0.0.1:5123"},
        {"http://localhost:80/x", "http://localhost:80"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        // Passwords and codes never cross a network in clear.
        {"http://accounts.example.com", std::nullopt},
        {"http://192.168.1.5:8000", std::nullopt},
        {"ftp://example.com", std::nullopt},
        {"https://", std::nullopt},
        {"example.com", std::nullopt},
        // Texts that would add sources or directives to the policy.
        {"https://a.example.com https:", std::nullopt},
        {"https://a.example.com; script-src *", std::nullopt},
        {"https://a.example.com'", std::nullopt},
        {"https://user@a.example.com", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(service_origin(c.address), c.origin) << c.address;
}

TEST(HostedServices, ThePolicyConnectsToExactlyTheConfiguredServices) {
    const std::string none = content_security_policy({});
    EXPECT_EQ(directive(none, "connect-src"), "connect-src 'self'");
    EXPECT_EQ(directive(none, "script-src"), "script-src 'self'");
    // Searched in the whole policy, not only in script-src, so no other directive may bring it in
    // either.
    EXPECT_EQ(none.find("unsafe-eval"), std::string::npos);

    const std::string both =
        content_security_policy({"https://abc.accounts.example.com", "key", "https://eu.example.com/ingest", "phc_x"});
    EXPECT_EQ(directive(both, "connect-src"),
              "connect-src 'self' https://abc.accounts.example.com https://eu.example.com");
    EXPECT_EQ(directive(both, "script-src"), "script-src 'self'");

    // Two services at one origin add a single source, not the same one twice.
    const std::string same_host = content_security_policy({"http://127.0.0.1:7000", "k", "http://127.0.0.1:7000", "k"});
    EXPECT_EQ(directive(same_host, "connect-src"), "connect-src 'self' http://127.0.0.1:7000");
}

TEST(HostedServices, UnusableServicesAreLeftOutWithAWarningThatHoldsNoKey) {
    std::ostringstream err;
    // The two services fail for different reasons: the account address is plain http to a remote
    // host, while the analytics address is fine but its key holds a quote and a semicolon. Either
    // fault empties both the address and the key.
    const auto usable = usable_hosted_services(
        {"http://accounts.example.com/", "secret.jwt.key", "https://eu.example.com/", "phc_key\"; alert(1)"}, err);
    EXPECT_EQ(usable, HostedServices{});
    EXPECT_NE(err.str().find("account service is left out"), std::string::npos);
    EXPECT_NE(err.str().find("analytics service is left out"), std::string::npos);
    EXPECT_EQ(err.str().find("secret"), std::string::npos);

    std::ostringstream quiet;
    // Accepted addresses come back as origins, so the trailing slash is gone.
    EXPECT_EQ(usable_hosted_services({"https://a.example.com/", "a.b.c", "https://e.example.com", "phc_1"}, quiet),
              (HostedServices{"https://a.example.com", "a.b.c", "https://e.example.com", "phc_1"}));
    // Services that were never configured are not worth a warning. Both calls write to the same
    // stream, so one check covers them.
    EXPECT_EQ(usable_hosted_services({}, quiet), HostedServices{});
    EXPECT_EQ(quiet.str(), "");
}

TEST(HostedServices, PagesAreHandedTheServicesAsJson) {
    const auto handed = [](const HostedServices& services) {
        const std::string script = hosted_services_script(services);
        const std::string prefix = "window.__tembrivol_hosted_services = ";
        EXPECT_TRUE(script.starts_with(prefix));
        // Drops the prefix and the one character that closes the statement, because the parser
        // throws on anything after the JSON value.
        return nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
    };
    EXPECT_EQ(handed({}), nlohmann::json({{"account", nullptr}, {"analytics", nullptr}}));
    EXPECT_EQ(
        handed({"https://a.example.com", "a.b.c", "", ""}),
        nlohmann::json({{"account", {{"url", "https://a.example.com"}, {"key", "a.b.c"}}}, {"analytics", nullptr}}));
}

}  // namespace
}  // namespace tembrivol::shell
