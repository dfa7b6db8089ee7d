#include "commands/dispatcher.hpp"

#include <exception>
#include <new>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "commands/command_table.hpp"
#include "commands/failure_text.hpp"
#include "commands/reply.hpp"
#include "karvo/memory.hpp"

namespace tembrivol::commands {
namespace {

bool holds_invalid_utf8(const nlohmann::json& value) {
    if (value.is_string()) return !karvo::text::is_valid_utf8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (const auto& [key, element] : value.items()) {
            if (!karvo::text::is_valid_utf8(key) || holds_invalid_utf8(element)) return true;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (holds_invalid_utf8(element)) return true;
        }
    }
    return false;
}

// The failure text for an exception that escaped a command. Operating-system failures read the
// way the interface shows them elsewhere: the system's message and its number.
std::string exception_text(const std::exception_ptr& error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        } catch (const std::system_error& e) {
            const auto& category = e.code().category();
            if (category == std::system_category() || category == std::generic_category()) {
                return os_error_text(e.code().value());
            }
            return e.what();
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown error";
        }
    } catch (...) {
        return "out of memory";  // building the text itself failed
    }
}

// Runs one command to its answer; nothing escapes.
void run_command(const CommandEntry& command, const CommandCall& call, CommandBodies& bodies, ShellServices& shell,
                 Reply& reply) noexcept {
    CommandAnswer answer;
    try {
        answer = command.handler(CommandContext{command.name, call.arguments, call.window_label, bodies, shell});
        if (answer && holds_invalid_utf8(*answer)) {
            answer = std::unexpected(std::string(kInvalidUtf8AnswerText));
        }
    } catch (...) {
        answer = std::unexpected(exception_text(std::current_exception()));
    }
    reply.answer(std::move(answer));
    // After the answer, so that no caller waits for it: the process lives as long as the window.
    karvo::release_freed_memory();
}

}  // namespace

std::string command_not_found_text(std::string_view name) { return fmt::format("command {} not found", name); }

void CommandDispatcher::dispatch_command(CommandCall call, std::unique_ptr<Responder> responder) noexcept {
    try {
        Reply reply(call.name, std::move(responder));
        const CommandEntry* command = find_command(call.name);
        if (command == nullptr) {
            reply.answer(std::unexpected(command_not_found_text(call.name)));
            return;
        }
        switch (command->runs) {
            case RunsOn::WorkerTask:
                // Should the executor throw or drop the task, the reply inside answers the call.
                executor_.submit(
                    [command, &bodies = bodies_, &shell = shell_, call = std::move(call),
                     reply = std::move(reply)]() mutable { run_command(*command, call, bodies, shell, reply); });
                return;
            case RunsOn::CallingThread: run_command(*command, call, bodies_, shell_, reply); return;
            case RunsOn::EndsProcess:
                reply.withhold();
                run_command(*command, call, bodies_, shell_, reply);
                return;
        }
    } catch (...) {
        // Only the executor can throw here, and the call has been answered by its reply.
    }
}

}  // namespace tembrivol::commands
