/*
 * Turns a page's event request into a broadcast or a send to one window. Arguments are checked
 * before anything is sent, and each path through the call answers the responder exactly once.
 */
#include "shell/event_service.hpp"

namespace tembrivol::shell {
namespace {

// The text of `key` in `arguments`, when it is one.
const std::string* text_argument(const nlohmann::json& arguments, const char* key) {
    if (!arguments.is_object()) return nullptr;
    const auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_string()) return nullptr;
    // The pointer refers into `arguments` and is valid only while that value lives unchanged.
    return &found->get_ref<const std::string&>();
}

class EventService final : public PluginService {
public:
    explicit EventService(WindowHost& windows) : windows_(windows) {}

    void call(PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        const std::string* event = text_argument(call.arguments, "event");
        // Checked before the operation, so an unknown operation without an event text is reported
        // as a missing event.
        if (event == nullptr) {
            responder->fail("event: the argument \"event\" must be a text");
            return;
        }
        // Stays null when the page sent no payload; the event still goes out.
        nlohmann::json payload;
        if (call.arguments.contains("payload")) payload = call.arguments["payload"];
        commands::TextResult<void> sent;
        if (call.operation == "emit") {
            sent = windows_.emit_all(*event, payload);
        } else if (call.operation == "emit_to") {
            const std::string* target = text_argument(call.arguments, "target");
            if (target == nullptr) {
                responder->fail("event: the argument \"target\" must be a text");
                return;
            }
            sent = windows_.emit_to(*target, *event, payload);
        } else {
            responder->fail("event: unknown operation " + call.operation);
            return;
        }
        if (sent)
            responder->succeed(nullptr);
        else
            responder->fail(sent.error());
    }

private:
    // Not owned: the window host must outlive the service.
    WindowHost& windows_;
};

}  // namespace

std::shared_ptr<PluginService> make_event_service(WindowHost& windows) {
    return std::make_shared<EventService>(windows);
}

}  // namespace tembrivol::shell
