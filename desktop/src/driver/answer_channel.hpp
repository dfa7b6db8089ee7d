#pragma once
// Where the driver writes its answers: one JSON line per answer, {"id": ..., "ok": value} or
// {"id": ..., "err": text}, each written whole by one write, whichever thread finishes the call.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/responder.hpp"

namespace tembrivol::driver {

class AnswerChannel {
public:
    // Writes to the open file descriptor `fd`, which it does not close.
    explicit AnswerChannel(int fd) : fd_(fd) {}

    void succeed(const nlohmann::json& id, nlohmann::json value);
    void fail(const nlohmann::json& id, std::string text);

    // A responder that answers the call `id` here.
    std::unique_ptr<commands::Responder> responder(nlohmann::json id);

private:
    // {"id": id, "<kind>": value} and a line feed.
    void write_line(const nlohmann::json& id, std::string_view kind, const nlohmann::json& value);

    int fd_;
    std::mutex mutex_;
};

}  // namespace tembrivol::driver
