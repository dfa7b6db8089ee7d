#pragma once
// The shell's way back to the page that made a call. The dispatcher calls exactly one of the two
// methods once per call (none for "quit_app"), from whichever thread finished the command, so an
// implementation hands the answer to the shell's own thread if its webview needs that.

#include <string>

#include <nlohmann/json.hpp>

namespace tembrivol::commands {

class Responder {
public:
    virtual ~Responder() = default;
    virtual void succeed(nlohmann::json value) = 0;
    // A failure travels as one JSON string: this text, always valid UTF-8.
    virtual void fail(std::string text) = 0;
};

}  // namespace tembrivol::commands
