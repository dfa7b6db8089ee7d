/*
 * Answers questions about the program and platform from small maps filled when each service is
 * made. Both factories build the same class and differ only in service name and entries, so a
 * further constant answer needs just another map entry.
 */
#include "services/app_info_service.hpp"

#include "commands/app_identity.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

// A service whose every operation answers a fixed text.
class FixedAnswers final : public shell::PluginService {
public:
    FixedAnswers(std::string_view name, std::map<std::string, std::string, std::less<>> answers)
        : name_(name), answers_(std::move(answers)) {}

    // The call's arguments are ignored; an operation without an entry fails with an error text.
    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        const auto found = answers_.find(call.operation);
        if (found == answers_.end()) return responder->fail(unknown_operation_text(name_, call.operation));
        responder->succeed(found->second);
    }

private:
    // Used only for the error text.
    std::string name_;
    std::map<std::string, std::string, std::less<>> answers_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_os_service() {
    return std::make_shared<FixedAnswers>(kOsServiceName,
                                          std::map<std::string, std::string, std::less<>>{{"platform", kPlatformName}});
}

// The keys are the operation names that the page calls, so renaming one breaks its callers.
std::shared_ptr<shell::PluginService> make_app_service() {
    return std::make_shared<FixedAnswers>(
        kAppServiceName, std::map<std::string, std::string, std::less<>>{{"version", std::string(kVersion)},
                                                                         {"name", std::string(kProductName)}});
}

}  // namespace tembrivol::services
