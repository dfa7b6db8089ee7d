#include "platform/webview_responder.hpp"

#include "shell/bridge.hpp"
#include "shell/json_text.hpp"

namespace tembrivol::platform {
namespace {

// The GObject references of one call, released on the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;

    void release() {
        if (reply != nullptr) webkit_script_message_reply_unref(reply);
        if (context != nullptr) g_object_unref(context);
        reply = nullptr;
        context = nullptr;
    }
};

}  // namespace

WebviewResponder::WebviewResponder(const MainThread& main, WebKitScriptMessageReply* reply, JSCContext* context,
                                   std::weak_ptr<WindowLife> window)
    : main_(main),
      reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))),
      window_(std::move(window)) {}

WebviewResponder::~WebviewResponder() {
    if (reply_ == nullptr) return;
    // Never answered (not expected: the dispatcher answers every call). Releasing the reply
    // settles the page's promise with undefined.
    PendingReply pending{reply_, context_};
    if (main_.is_current())
        pending.release();
    else
        main_.post([pending]() mutable { pending.release(); });
}

void WebviewResponder::succeed(nlohmann::json value) { deliver(shell::success_envelope(std::move(value))); }

void WebviewResponder::fail(std::string text) { deliver(shell::failure_envelope(text)); }

void WebviewResponder::deliver(nlohmann::json envelope) {
    if (reply_ == nullptr) return;
    PendingReply pending{reply_, context_};
    reply_ = nullptr;
    context_ = nullptr;
    auto answer = [pending, window = window_, text = shell::json_text(envelope)]() mutable {
        if (!window.expired()) {
            // The envelope goes to the page as JSON text: WebKit copies a text across to the page
            // quickly, while an object of 50,000 members takes seconds to hand over.
            g_autoptr(JSCValue) value = jsc_value_new_string(pending.context, text.c_str());
            webkit_script_message_reply_return_value(pending.reply, value);
        }
        pending.release();
    };
    if (main_.is_current())
        answer();
    else
        main_.post(std::move(answer));
}

}  // namespace tembrivol::platform
