#pragma once
// The single handler of the interface's command calls. It matches the name, and runs the command
// either as a task on the executor (arguments decoded there, so even a call with bad arguments is
// answered later, never at once) or, for the few commands that must, on the calling thread. Every
// call is answered exactly once, except "quit_app", which ends the process. It keeps no state
// between calls, takes no lock and writes nothing.
//
// Anything that can deliver calls and receive answers drives it: the webview shell, or a headless
// driver that reads calls from a stream, given the same bodies, shell services and executor.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/command_bodies.hpp"
#include "commands/responder.hpp"
#include "commands/shell_services.hpp"
#include "commands/task_executor.hpp"

namespace tembrivol::commands {

// One call as the shell delivers it.
struct CommandCall {
    std::string name;
    // Usually a JSON object of named arguments; any other value leaves every argument missing.
    nlohmann::json arguments;
    // The label of the window whose page made the call.
    std::string window_label;
};

class CommandDispatcher {
public:
    // The bodies and the shell services must outlive every task given to the executor: destroy
    // (drain) the executor before them.
    CommandDispatcher(CommandBodies& bodies, ShellServices& shell, TaskExecutor& executor)
        : bodies_(bodies), shell_(shell), executor_(executor) {}

    // Never throws; a failure of any kind becomes the call's failure answer.
    void dispatch_command(CommandCall call, std::unique_ptr<Responder> responder) noexcept;

private:
    CommandBodies& bodies_;
    ShellServices& shell_;
    TaskExecutor& executor_;
};

// Failure texts of the dispatcher itself.
std::string command_not_found_text(std::string_view name);
inline constexpr std::string_view kInvalidUtf8AnswerText = "path contains invalid UTF-8 characters";

}  // namespace tembrivol::commands
