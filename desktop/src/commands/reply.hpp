#pragma once
// One call's single answer. A Reply gives its responder exactly one answer: the first one given,
// or, when it is destroyed without one (a task dropped by a stopping executor, a path that forgot
// to answer), a failure that says so. The page's promise therefore always settles.

#include <memory>
#include <string>
#include <string_view>

#include "commands/command_bodies.hpp"
#include "commands/responder.hpp"

namespace tembrivol::commands {

class Reply {
public:
    Reply(std::string command, std::unique_ptr<Responder> responder);
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&&) = delete;
    ~Reply();

    // Answers once; later answers are ignored. A failure text that is not valid UTF-8 is answered
    // with its bad bytes replaced, since the page can only receive valid JSON text.
    void answer(CommandAnswer result) noexcept;
    // Lets the call go unanswered: only for a call that ends the process.
    void withhold() noexcept;

private:
    std::string command_;
    std::unique_ptr<Responder> responder_;
};

// The failure answered for a call that ended without an answer.
std::string unanswered_text(std::string_view command);

}  // namespace tembrivol::commands
