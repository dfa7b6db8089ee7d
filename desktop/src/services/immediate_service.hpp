#pragma once
// A page service whose every operation answers at once: run() gives the answer, or a failure text
// that reaches the page after the service's name ("fs: ...").

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

class ImmediateService : public shell::PluginService {
public:
    explicit ImmediateService(std::string_view name) : name_(name) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) final {
        auto answer = run(call);
        if (answer)
            responder->succeed(std::move(*answer));
        else
            responder->fail(std::string(name_) + ": " + answer.error());
    }

protected:
    virtual commands::TextResult<nlohmann::json> run(const shell::PluginCall& call) = 0;

private:
    std::string_view name_;
};

}  // namespace tembrivol::services
