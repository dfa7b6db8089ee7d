#pragma once
// Windows by label on GTK 3, each a toplevel holding one WebKitGTK view of the embedded
// interface. All views share one web context (the app:// scheme is registered there) and, through
// "related-view", one web process. Each view has its own content manager, so that its start-up
// scripts and its command channel know which window they belong to.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/main_thread.hpp"
#include "platform/webview_responder.hpp"
#include "services/file_scope.hpp"
#include "services/window_controls.hpp"
#include "shell/bridge.hpp"
#include "shell/hosted_services.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::platform {

class GtkWindowHost final : public shell::WindowHost, public services::WindowControls {
public:
    // Messages from pages go to `router`. Touches no display until the first window is made.
    GtkWindowHost(const MainThread& main, const shell::BridgeRouter& router);
    // Destroys every window; on the main thread.
    ~GtkWindowHost() override;
    GtkWindowHost(const GtkWindowHost&) = delete;
    GtkWindowHost& operator=(const GtkWindowHost&) = delete;

    bool has_window(const std::string& label) override;
    commands::TextResult<void> create_window(const shell::WindowSettings& settings) override;
    commands::TextResult<void> close(const std::string& label) override;
    commands::TextResult<bool> is_minimized(const std::string& label) override;
    commands::TextResult<void> unminimize(const std::string& label) override;
    commands::TextResult<bool> is_visible(const std::string& label) override;
    commands::TextResult<void> show(const std::string& label) override;
    commands::TextResult<void> hide(const std::string& label) override;
    commands::TextResult<void> set_focus(const std::string& label) override;
    commands::TextResult<void> set_inner_size(const std::string& label, shell::WindowSize size) override;
    commands::TextResult<void> place_at_right_centre(const std::string& label) override;
    commands::TextResult<void> emit_to(const std::string& label, const std::string& event,
                                       const nlohmann::json& payload) override;
    commands::TextResult<void> emit_all(const std::string& event, const nlohmann::json& payload) override;
    commands::TextResult<void> open_devtools(const std::string& label) override;

    std::vector<std::string> labels() override;
    commands::TextResult<void> minimize(const std::string& label) override;
    commands::TextResult<bool> is_maximized(const std::string& label) override;
    commands::TextResult<void> maximize(const std::string& label) override;
    commands::TextResult<void> unmaximize(const std::string& label) override;
    commands::TextResult<void> set_always_on_top(const std::string& label, bool on_top) override;
    commands::TextResult<void> start_dragging(const std::string& label) override;
    commands::TextResult<void> set_close_intercepted(const std::string& label, bool intercepted) override;
    commands::TextResult<services::WindowPosition> outer_position(const std::string& label) override;
    commands::TextResult<void> set_drawn_region(const std::string& label,
                                                const std::vector<services::WindowRect>& rects) override;

    // Pages load files of this scope on the asset:// scheme (cover images). Before the first
    // window only.
    void set_asset_scope(const services::FileScope* scope) { asset_scope_ = scope; }
    // The account and analytics services every page is handed and may connect to. Before the
    // first window only.
    void set_hosted_services(shell::HostedServices services) { hosted_services_ = std::move(services); }

    // The toplevel and the view of a window, or nullptr; main thread only.
    GtkWindow* gtk_window(const std::string& label) const;
    WebKitWebView* web_view(const std::string& label) const;

private:
    struct Window {
        std::string label;
        GtkWidget* toplevel = nullptr;
        WebKitWebView* view = nullptr;
        bool fixed_size = false;
        bool close_intercepted = false;
        bool hide_on_close = false;
        // The last press that asked for a move: two in quick succession maximise instead.
        gint64 last_drag_us = 0;
        gint last_drag_x = 0;
        gint last_drag_y = 0;
        std::shared_ptr<WindowLife> life = std::make_shared<WindowLife>();
    };
    // One window's command channel: what a message handler needs to answer the right page.
    struct Channel {
        GtkWindowHost* host;
        std::string label;
        std::weak_ptr<WindowLife> life;
    };

    commands::TextResult<Window*> find(const std::string& label) const;
    // Runs `act` on the main thread with the window labelled `label`, and answers what it answers
    // (success when it answers nothing); "window not found: <label>" when there is none.
    template <class Act>
    auto on_window(const std::string& label, Act&& act);
    // A view in the shared web process; the first one also makes the web context.
    WebKitWebView* new_view(WebKitUserContentManager* content);
    void forget(GtkWidget* toplevel);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer channel);
    // Runs the event script in the window's page; main thread only.
    void emit_here(Window& window, const std::string& event);
    static gboolean on_delete(GtkWidget* toplevel, GdkEvent*, gpointer host);
    static gboolean on_focus_out(GtkWidget* toplevel, GdkEvent*, gpointer host);
    void toggle_maximized(Window& window);
    Window* by_toplevel(GtkWidget* toplevel) const;
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer);

    const MainThread& main_;
    const shell::BridgeRouter& router_;
    WebKitWebContext* context_ = nullptr;
    const services::FileScope* asset_scope_ = nullptr;
    shell::HostedServices hosted_services_;
    std::map<std::string, std::unique_ptr<Window>> windows_;
};

namespace detail {
// The host's answer for what an action on a window gives: a commands::TextResult as it is, a plain value as
// its success, nothing as success without a value.
template <class T>
struct WindowAnswer {
    using type = commands::TextResult<T>;
};
template <class T>
struct WindowAnswer<commands::TextResult<T>> {
    using type = commands::TextResult<T>;
};
}  // namespace detail

template <class Act>
auto GtkWindowHost::on_window(const std::string& label, Act&& act) {
    using Answer = std::invoke_result_t<Act&, Window&>;
    return main_.run([&]() -> typename detail::WindowAnswer<Answer>::type {
        auto window = find(label);
        if (!window) return commands::fail_text(window.error());
        if constexpr (std::is_void_v<Answer>) {
            act(**window);
            return {};
        } else {
            return act(**window);
        }
    });
}

}  // namespace tembrivol::platform
