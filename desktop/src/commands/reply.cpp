#include "commands/reply.hpp"

#include "base/text.hpp"

namespace tembrivol::commands {

std::string unanswered_text(std::string_view command) {
    return "command " + std::string(command) + " ended without an answer";
}

Reply::Reply(std::string command, std::unique_ptr<Responder> responder)
    : command_(std::move(command)), responder_(std::move(responder)) {}

Reply::~Reply() {
    if (responder_) answer(std::unexpected(unanswered_text(command_)));
}

void Reply::answer(CommandAnswer result) noexcept {
    // Taken out first, so that a responder that throws is still never asked twice.
    const auto responder = std::move(responder_);
    if (!responder) return;
    try {
        if (result) {
            responder->succeed(std::move(*result));
        } else if (karvo::text::is_valid_utf8(result.error())) {
            responder->fail(std::move(result.error()));
        } else {
            responder->fail(karvo::text::lossy_utf8(result.error()));
        }
    } catch (...) {
        // The shell could not deliver the answer; there is no one left to tell.
    }
}

void Reply::withhold() noexcept { responder_.reset(); }

}  // namespace tembrivol::commands
