/*
 * Checks an address from the page against a fixed pattern and hands it to a launcher function. The
 * launcher is passed in, so the service does not depend on how addresses are opened;
 * default_uri_launcher() supplies the one that uses GIO. A call is answered with null on success,
 * and with a failure text when the operation, the argument, the address or the launch fails.
 */
#include "services/opener_service.hpp"

#include <gio/gio.h>

#include <regex>

#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "opener";

class OpenerService final : public shell::PluginService {
public:
    explicit OpenerService(UriLauncher launcher) : launcher_(std::move(launcher)) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        if (call.operation != "open_url") return responder->fail(unknown_operation_text(kName, call.operation));
        const auto url = text_argument(call.arguments, "url");
        if (!url) return responder->fail(bad_argument_text(kName, "url", "a text"));
        // Must come before the launcher, which does no checking of its own.
        if (!is_openable_address(*url)) return responder->fail(std::string(kName) + ": address not allowed: " + *url);
        const auto opened = launcher_(*url);
        if (!opened) return responder->fail(std::string(kName) + ": " + opened.error());
        responder->succeed(nullptr);
    }

private:
    UriLauncher launcher_;
};

}  // namespace

bool is_openable_address(std::string_view url) {
    // "." matches no line break, so an address cannot carry a second line.
    static const std::regex kPattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    return std::regex_match(url.begin(), url.end(), kPattern);
}

UriLauncher default_uri_launcher() {
    return [](const std::string& url) -> commands::TextResult<void> {
        g_autoptr(GError) error = nullptr;
        // GIO may leave the error unset, hence the fixed text as a fallback.
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
            return commands::fail_text(error == nullptr ? "cannot open the address" : error->message);
        }
        return {};
    };
}

std::shared_ptr<shell::PluginService> make_opener_service(UriLauncher launcher) {
    return std::make_shared<OpenerService>(std::move(launcher));
}

}  // namespace tembrivol::services
