#pragma once
// Answers one page's command call: the promise of window.webkit.messageHandlers.tembrivol
// .postMessage resolves to the JSON text of {ok: value} or {err: text}. The answer may come from any thread; it is
// delivered on the main thread, and dropped when the calling window has closed meanwhile.

#include <webkit2/webkit2.h>

#include <memory>

#include "commands/responder.hpp"
#include "platform/main_thread.hpp"

namespace tembrivol::platform {

// Lives as long as its window; answers check it before they reach the page.
struct WindowLife {};

class WebviewResponder final : public commands::Responder {
public:
    // Takes a reference on `reply` and on `context` (the script context the message came from).
    WebviewResponder(const MainThread& main, WebKitScriptMessageReply* reply, JSCContext* context,
                     std::weak_ptr<WindowLife> window);
    ~WebviewResponder() override;
    WebviewResponder(const WebviewResponder&) = delete;
    WebviewResponder& operator=(const WebviewResponder&) = delete;

    void succeed(nlohmann::json value) override;
    void fail(std::string text) override;

private:
    void deliver(nlohmann::json envelope);
    const MainThread& main_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::weak_ptr<WindowLife> window_;
};

}  // namespace tembrivol::platform
