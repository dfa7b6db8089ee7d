#include "driver/answer_channel.hpp"

#include <unistd.h>

#include <cerrno>

namespace tembrivol::driver {
namespace {

class ChannelResponder final : public commands::Responder {
public:
    ChannelResponder(AnswerChannel& channel, nlohmann::json id) : channel_(channel), id_(std::move(id)) {}
    void succeed(nlohmann::json value) override { channel_.succeed(id_, std::move(value)); }
    void fail(std::string text) override { channel_.fail(id_, std::move(text)); }

private:
    AnswerChannel& channel_;
    nlohmann::json id_;
};

}  // namespace

void AnswerChannel::succeed(const nlohmann::json& id, nlohmann::json value) { write_line(id, "ok", value); }

void AnswerChannel::fail(const nlohmann::json& id, std::string text) {
    write_line(id, "err", nlohmann::json(std::move(text)));
}

std::unique_ptr<commands::Responder> AnswerChannel::responder(nlohmann::json id) {
    return std::make_unique<ChannelResponder>(*this, std::move(id));
}

void AnswerChannel::write_line(const nlohmann::json& id, std::string_view kind, const nlohmann::json& value) {
    // Written by hand so that "id" leads, as a reader scanning the lines expects. The dispatcher
    // only answers valid UTF-8; replacing keeps a stray byte from ending the driver.
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    std::string line = "{\"id\":" + id.dump(-1, ' ', false, replace) + ",\"" + std::string(kind) +
                       "\":" + value.dump(-1, ' ', false, replace) + "}\n";
    std::lock_guard lock(mutex_);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the reader has gone; nobody is left to answer
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace tembrivol::driver
