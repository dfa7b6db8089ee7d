/*
 * Creates the application's windows and carries out operations on them by label. Public operations
 * enter the main thread through MainThread::run, many by way of on_window, and look the label up
 * in one map. create_window connects scripts, message channel and signals before it loads the
 * page; afterwards page messages reach the router through on_message, and events return as scripts
 * run in the view. An entry leaves the map when its toplevel's "destroy" signal calls forget, so
 * closing a window means destroying the widget. Signal handlers and the gtk_window and web_view
 * accessors use the map directly and need the main thread already.
 */
#include "platform/gtk_window_host.hpp"

#include <cstdlib>
#include <vector>

#include "commands/app_identity.hpp"
#include "platform/app_scheme.hpp"
#include "platform/asset_scheme.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/resize_frame.hpp"
#include "shell/app_assets.hpp"
#include "shell/hosted_services.hpp"

namespace tembrivol::platform {
namespace {

// The length test comes first so that the index of the colon is within the text. The colon must
// follow at once: for "data", "data:text/plain" matches but "database:x" does not, as its fifth
// character is "b". A null address matches nothing.
bool has_scheme(const char* uri, std::string_view scheme) {
    const std::string_view text = uri == nullptr ? std::string_view() : std::string_view(uri);
    return text.size() > scheme.size() && text.starts_with(scheme) && text[scheme.size()] == ':';
}

// The script runs in the top frame, before the page's own scripts, on each document the view
// loads. The manager keeps its own reference, so the local one can be dropped on return.
void add_startup_script(WebKitUserContentManager* content, const std::string& source) {
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
}

// The icon that window lists and task switchers show, from the embedded images; the desktop's
// icon theme has it under the identifier once the application entry is installed.
void set_application_icon(GtkWindow* window) {
    // Loaded on the first call and shared by later windows for the life of the process. A missing
    // or undecodable image leaves it null, and then the icon name alone is set.
    static GdkPixbuf* icon = [] {
        g_autoptr(GBytes) bytes = lookup_icon("icons/32x32.png");
        if (bytes == nullptr) return static_cast<GdkPixbuf*>(nullptr);
        g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
        return gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    }();
    gtk_window_set_icon_name(window, std::string(kIdentifier).c_str());
    if (icon != nullptr) gtk_window_set_icon(window, icon);
}

// Accepts a route with or without its leading slash: "settings" and "/settings" give the same
// address, and an empty route gives the root page.
std::string page_uri(const std::string& route) {
    return std::string(shell::kAppOrigin) + (route.starts_with('/') ? "" : "/") + route;
}

}  // namespace

// Both arguments are kept as references, so they must outlive the host.
GtkWindowHost::GtkWindowHost(const MainThread& main, const shell::BridgeRouter& router)
    : main_(main), router_(router) {}

// Destroying a toplevel runs forget, which erases from windows_. The widgets are therefore
// collected first; destroying them while walking the map would invalidate the iterator in use.
GtkWindowHost::~GtkWindowHost() {
    std::vector<GtkWidget*> toplevels;
    for (const auto& [label, window] : windows_) toplevels.push_back(window->toplevel);
    for (GtkWidget* toplevel : toplevels) gtk_widget_destroy(toplevel);
    // Still null when no window was ever made.
    if (context_ != nullptr) g_object_unref(context_);
}

// The pointer stays valid until the toplevel is destroyed, since the map holds each window through
// a unique_ptr and adding other windows does not move it.
commands::TextResult<GtkWindowHost::Window*> GtkWindowHost::find(const std::string& label) const {
    const auto found = windows_.find(label);
    if (found == windows_.end()) return commands::fail_text("window not found: " + label);
    return found->second.get();
}

GtkWindow* GtkWindowHost::gtk_window(const std::string& label) const {
    const auto window = find(label);
    return window ? GTK_WINDOW((*window)->toplevel) : nullptr;
}

WebKitWebView* GtkWindowHost::web_view(const std::string& label) const {
    const auto window = find(label);
    return window ? (*window)->view : nullptr;
}

WebKitWebView* GtkWindowHost::new_view(WebKitUserContentManager* content) {
    // Any live view can lead: they all share one web process and the context.
    if (!windows_.empty()) {
        // A related view takes its web context from the view it is related to, so none is passed
        // here.
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", windows_.begin()->second->view,
                                            "user-content-manager", content, nullptr));
    }
    // The context outlives the windows: if the last one closes, the next window reuses it. Schemes
    // and the content policy are fixed at this point, so an asset scope or services set later
    // would not reach it.
    if (context_ == nullptr) {
        context_ = webkit_web_context_new();
        register_app_scheme(context_, shell::content_security_policy(hosted_services_));
        if (asset_scope_ != nullptr) register_asset_scheme(context_, *asset_scope_);
    }
    return WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
}

// The signal supplies just the widget, hence the search by toplevel and not by label. Erasing
// frees the Window and its share of `life`; the loop returns at once because the iterator is no
// longer valid. An unknown widget is ignored.
void GtkWindowHost::forget(GtkWidget* toplevel) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second->toplevel == toplevel) {
            windows_.erase(it);
            return;
        }
    }
}

// Returns TRUE when the message has been taken on and a reply is given through the responder,
// FALSE when it is left unhandled.
gboolean GtkWindowHost::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
    auto* channel = static_cast<Channel*>(data);
    GtkWindowHost& host = *channel->host;
    // The label alone is not enough to identify the sender: after a window closes, a new one may
    // carry the same label. The weak pointer belongs to the window this channel was made for, so
    // it tells the two apart.
    auto life = channel->life.lock();
    const auto window = host.find(channel->label);
    if (!life || !window) return FALSE;
    auto responder = std::make_unique<WebviewResponder>(host.main_, reply, jsc_value_get_context(value), life);
    // The channel serves the application's own pages only, never a page navigated to elsewhere.
    if (!has_scheme(webkit_web_view_get_uri((*window)->view), shell::kAppScheme)) {
        responder->fail("commands are available to the application's own pages only");
        return TRUE;
    }
    // The value crosses over as JSON text. A value with no JSON form gives null text, and the
    // non-throwing parse marks bad text as discarded; both reach the router as JSON null, so no
    // exception passes through the GTK callback.
    g_autofree char* text = jsc_value_to_json(value, 0);
    nlohmann::json message = text == nullptr ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded()) message = nullptr;
    // The responder moves to the router together with the message, so TRUE below does not mean
    // that an answer has been sent.
    host.router_.route(channel->label, std::move(message), std::move(responder));
    return TRUE;
}

// TRUE tells WebKit that the decision was made here; FALSE leaves it to WebKit's default handling.
gboolean GtkWindowHost::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // New windows are made by the shell, never by a page.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Other decisions, such as those on a response, are left to the default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Pages stay inside the application; web addresses go to the system browser instead.
    for (std::string_view allowed :
         {shell::kAppScheme, std::string_view("about"), std::string_view("data"), std::string_view("blob")}) {
        // Allowed schemes fall through to WebKit's default, which carries on with the navigation.
        // A null address matches none of them and is ignored below.
        if (has_scheme(uri, allowed)) return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

bool GtkWindowHost::has_window(const std::string& label) {
    return main_.run([&] { return windows_.contains(label); });
}

// Builds the whole window in one main-thread call. The label is checked before a widget exists, so
// a duplicate fails with nothing to undo.
commands::TextResult<void> GtkWindowHost::create_window(const shell::WindowSettings& settings) {
    return main_.run([&]() -> commands::TextResult<void> {
        if (windows_.contains(settings.label)) {
            return commands::fail_text("a window labelled " + settings.label + " already exists");
        }
        auto window = std::make_unique<Window>();
        window->label = settings.label;
        // Remembered because set_inner_size has to size the two kinds of window differently.
        window->fixed_size = !settings.resizable;
        window->hide_on_close = settings.hide_on_close;

        GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* gtk = GTK_WINDOW(toplevel);
        gtk_window_set_title(gtk, settings.title.c_str());
        set_application_icon(gtk);
        gtk_window_set_decorated(gtk, settings.decorations);
        gtk_window_set_resizable(gtk, settings.resizable);
        gtk_window_set_keep_above(gtk, settings.always_on_top);
        gtk_window_set_skip_taskbar_hint(gtk, settings.skip_taskbar);
        gtk_window_set_skip_pager_hint(gtk, settings.skip_taskbar);
        gtk_window_set_focus_on_map(gtk, settings.focus_on_show);
        if (settings.transparent) {
            // The visual has to be chosen before the toplevel is realized. Where the screen offers
            // none with alpha, the window is still made, with the default visual.
            if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(toplevel))) {
                gtk_widget_set_visual(toplevel, rgba);
            }
            // Keeps GTK from painting the theme's background behind the page.
            gtk_widget_set_app_paintable(toplevel, TRUE);
        }

        g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
        // The scripts go in before the view loads anything, so the first page already has its
        // window label and the services.
        add_startup_script(content, shell::window_label_script(settings.label));
        add_startup_script(content, shell::hosted_services_script(hosted_services_));
        for (const auto& script : settings.startup_scripts) add_startup_script(content, script);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, shell::kMessageHandlerName,
                                                                               nullptr);
        // The signal detail must be the same name as the handler registered above, or messages
        // would not arrive. The Channel belongs to this connection and is deleted with it; it
        // holds `life` weakly so that it does not keep a closed window's state alive.
        g_signal_connect_data(
            content, (std::string("script-message-with-reply-received::") + shell::kMessageHandlerName).c_str(),
            G_CALLBACK(on_message), new Channel{this, settings.label, window->life},
            [](gpointer channel, GClosure*) { delete static_cast<Channel*>(channel); }, GConnectFlags{});
        WebKitWebView* view = new_view(content);
        window->view = view;
        window->toplevel = toplevel;
        // Connected before the first load, so that the initial navigation is decided by the same
        // rule as later ones.
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
        // The view paints its own background, so it has to be made clear as well as the toplevel.
        if (settings.transparent) {
            const GdkRGBA clear{0, 0, 0, 0};
            webkit_web_view_set_background_color(view, &clear);
        }

        // A resizable window takes a starting size, and the view's request acts as its minimum. A
        // fixed window takes its size from what its child requests, so there the full size is put
        // on the view.
        if (settings.resizable) {
            gtk_window_set_default_size(gtk, settings.size.width, settings.size.height);
            if (settings.min_size) {
                gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_size->width, settings.min_size->height);
            }
        } else {
            gtk_widget_set_size_request(GTK_WIDGET(view), settings.size.width, settings.size.height);
        }
        if (settings.resizable && !settings.decorations) {
            // Without the window manager's frame the window draws its own edge, whose margin
            // resizes it.
            gtk_container_add(GTK_CONTAINER(toplevel), add_resize_frame(toplevel, GTK_WIDGET(view)));
        } else {
            gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));
        }
        // Showing a toplevel does not show its children, so the view is shown here even if the
        // window itself stays hidden for now.
        gtk_widget_show(GTK_WIDGET(view));
        g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete), this);
        g_signal_connect(toplevel, "focus-out-event", G_CALLBACK(on_focus_out), this);
        // The handlers hold the host as a plain pointer, which stays good because the destructor
        // destroys the toplevels first. The plus sign turns the lambda into the plain function
        // pointer that G_CALLBACK needs.
        g_signal_connect(toplevel, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer host) {
                             static_cast<GtkWindowHost*>(host)->forget(widget);
                         }),
                         this);
        // Stored before loading and showing, because on_message and the focus and close handlers
        // find the window through the map.
        windows_.emplace(settings.label, std::move(window));
        webkit_web_view_load_uri(view, page_uri(settings.route).c_str());
        // A window created hidden still loads its page, so it can be shown later with show.
        if (settings.visible) gtk_widget_show(toplevel);
        return {};
    });
}

// Destroying the widget raises no "delete-event", so neither close interception nor hide_on_close
// applies here. The Window reference is dangling once the call returns and must not be used after
// it.
commands::TextResult<void> GtkWindowHost::close(const std::string& label) {
    return on_window(label, [&](Window& window) {
        gtk_widget_destroy(window.toplevel);  // its "destroy" handler forgets it
    });
}

commands::TextResult<bool> GtkWindowHost::is_minimized(const std::string& label) {
    return on_window(label, [&](Window& window) {
        GdkWindow* gdk = gtk_widget_get_window(window.toplevel);
        // A window that has not been realized has no GdkWindow and counts as not minimized.
        return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
}

commands::TextResult<void> GtkWindowHost::unminimize(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_window_deiconify(GTK_WINDOW(window.toplevel)); });
}

// Reports GTK's shown or hidden flag, so a minimized window is still visible by this measure.
commands::TextResult<bool> GtkWindowHost::is_visible(const std::string& label) {
    return on_window(label, [&](Window& window) { return static_cast<bool>(gtk_widget_get_visible(window.toplevel)); });
}

commands::TextResult<void> GtkWindowHost::show(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_widget_show(window.toplevel); });
}

// The page and the map entry stay, so the window keeps its state and can be shown again.
commands::TextResult<void> GtkWindowHost::hide(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_widget_hide(window.toplevel); });
}

commands::TextResult<void> GtkWindowHost::set_focus(const std::string& label) {
    return on_window(label, [&](Window& window) {
        // Presenting also shows a hidden window and restores a minimized one. The view then takes
        // the keyboard focus, so that typing reaches the page.
        gtk_window_present(GTK_WINDOW(window.toplevel));
        gtk_widget_grab_focus(GTK_WIDGET(window.view));
    });
}

commands::TextResult<void> GtkWindowHost::set_inner_size(const std::string& label, shell::WindowSize size) {
    return on_window(label, [&](Window& window) {
        // GTK does not apply a resize to a fixed window, whose size follows the view's request, so
        // that request is changed. For a resizable window the request is its minimum and is left
        // alone.
        if (window.fixed_size) {
            gtk_widget_set_size_request(GTK_WIDGET(window.view), size.width, size.height);
        }
        gtk_window_resize(GTK_WINDOW(window.toplevel), size.width, size.height);
    });
}

commands::TextResult<void> GtkWindowHost::place_at_right_centre(const std::string& label) {
    return on_window(label, [&](Window& window) -> commands::TextResult<void> {
        GtkWidget* toplevel = window.toplevel;
        // Realizing gives a window not shown yet its GdkWindow, so it can be placed before it
        // first appears.
        gtk_widget_realize(toplevel);
        GdkWindow* gdk = gtk_widget_get_window(toplevel);
        GdkDisplay* display = gtk_widget_get_display(toplevel);
        GdkMonitor* monitor = gdk == nullptr ? nullptr : gdk_display_get_monitor_at_window(display, gdk);
        // Falls back to the primary monitor when the window's own cannot be told; a display may
        // have neither, which is reported as a failure.
        if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr) return commands::fail_text("no monitor to place window " + label + " on");
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor, &area);
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(toplevel), &width, &height);
        // Before mapping there is no frame to measure, so the inner size is used. With an inner
        // size of 400 by 600 and a frame of 402 by 630, the sums below become 402 and 630.
        if (gtk_widget_get_mapped(toplevel)) {
            // The outer frame: whatever a window manager draws around the inner area.
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gdk, &frame);
            width += frame.width - gdk_window_get_width(gdk);
            height += frame.height - gdk_window_get_height(gdk);
        }
        // On a 1920 by 1080 monitor at 0,0 a 400 by 600 window goes to x = 1920 - 400 = 1520 and y
        // = (1080 - 600) / 2 = 240. Adding area.x and area.y keeps this right on a monitor that
        // does not start at the origin.
        gtk_window_move(GTK_WINDOW(toplevel), area.x + area.width - width, area.y + (area.height - height) / 2);
        return {};
    });
}

commands::TextResult<void> GtkWindowHost::emit_to(const std::string& label, const std::string& event,
                                                  const nlohmann::json& payload) {
    // Built on the caller's thread, so the main thread just has to run it.
    const std::string script = shell::event_script(event, payload);
    return on_window(label, [&](Window& window) {
        // No callback is given, so success means that the window exists and the script was handed
        // over, not that the page ran it without error.
        webkit_web_view_evaluate_javascript(window.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

// One script serves every window; with no windows open this still succeeds.
commands::TextResult<void> GtkWindowHost::emit_all(const std::string& event, const nlohmann::json& payload) {
    const std::string script = shell::event_script(event, payload);
    return main_.run([&]() -> commands::TextResult<void> {
        for (const auto& [label, window] : windows_) {
            webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        return {};
    });
}

commands::TextResult<void> GtkWindowHost::open_devtools(const std::string& label) {
    return on_window(label, [&](Window& window) {
        // The inspector is available just when developer extras are on, so the setting is changed
        // before it is shown.
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(window.view), TRUE);
        webkit_web_inspector_show(webkit_web_view_get_inspector(window.view));
    });
}

// Signal handlers get a widget and no label, hence this search. It gives nullptr for a toplevel
// that is no longer in the map.
GtkWindowHost::Window* GtkWindowHost::by_toplevel(GtkWidget* toplevel) const {
    for (const auto& [label, window] : windows_) {
        if (window->toplevel == toplevel) return window.get();
    }
    return nullptr;
}

// Goes straight to the view without MainThread::run, as its callers are GTK signal handlers. The
// event carries a null payload.
void GtkWindowHost::emit_here(Window& window, const std::string& event) {
    const std::string script = shell::event_script(event, nullptr);
    webkit_web_view_evaluate_javascript(window.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// TRUE keeps the window; FALSE lets GTK destroy it, which leads to forget. Interception is tested
// first, so a window with both flags set sends the event and is not hidden.
gboolean GtkWindowHost::on_delete(GtkWidget* toplevel, GdkEvent*, gpointer data) {
    auto* host = static_cast<GtkWindowHost*>(data);
    Window* window = host->by_toplevel(toplevel);
    if (window == nullptr) return FALSE;
    if (window->close_intercepted) {
        // The page decides what a close request does; the window stays.
        host->emit_here(*window, services::kCloseRequestedEvent);
        return TRUE;
    }
    if (window->hide_on_close) {
        gtk_widget_hide(toplevel);
        return TRUE;
    }
    return FALSE;
}

void GtkWindowHost::toggle_maximized(Window& window) {
    GtkWindow* gtk = GTK_WINDOW(window.toplevel);
    if (gtk_window_is_maximized(gtk))
        gtk_window_unmaximize(gtk);
    else
        gtk_window_maximize(gtk);
}

// FALSE lets GTK go on with its own focus handling.
gboolean GtkWindowHost::on_focus_out(GtkWidget* toplevel, GdkEvent*, gpointer data) {
    auto* host = static_cast<GtkWindowHost*>(data);
    if (Window* window = host->by_toplevel(toplevel)) host->emit_here(*window, services::kFocusLostEvent);
    return FALSE;
}

// Returns copies in the map's sorted order, so the caller can use them off the main thread while
// windows come and go.
std::vector<std::string> GtkWindowHost::labels() {
    return main_.run([&] {
        std::vector<std::string> labels;
        for (const auto& [label, window] : windows_) labels.push_back(label);
        return labels;
    });
}

commands::TextResult<void> GtkWindowHost::minimize(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_window_iconify(GTK_WINDOW(window.toplevel)); });
}

commands::TextResult<bool> GtkWindowHost::is_maximized(const std::string& label) {
    return on_window(
        label, [&](Window& window) { return static_cast<bool>(gtk_window_is_maximized(GTK_WINDOW(window.toplevel))); });
}

commands::TextResult<void> GtkWindowHost::maximize(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_window_maximize(GTK_WINDOW(window.toplevel)); });
}

commands::TextResult<void> GtkWindowHost::unmaximize(const std::string& label) {
    return on_window(label, [&](Window& window) { gtk_window_unmaximize(GTK_WINDOW(window.toplevel)); });
}

commands::TextResult<void> GtkWindowHost::set_always_on_top(const std::string& label, bool on_top) {
    return on_window(label, [&](Window& window) { gtk_window_set_keep_above(GTK_WINDOW(window.toplevel), on_top); });
}

// Either starts a window move under the window manager or, on the second press of a double click,
// toggles maximizing.
commands::TextResult<void> GtkWindowHost::start_dragging(const std::string& label) {
    return on_window(label, [&](Window& window) -> commands::TextResult<void> {
        GtkWidget* toplevel = window.toplevel;
        GdkDisplay* display = gtk_widget_get_display(toplevel);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
        if (pointer == nullptr || gtk_widget_get_window(toplevel) == nullptr) {
            return commands::fail_text("no pointer to drag window " + label + " with");
        }
        gint x = 0;
        gint y = 0;
        // Root coordinates, so two presses compare correctly even if the window moved between
        // them.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // The page asks on every press in its title bar; two presses within the desktop's
        // double-click time and distance are a double click, which maximises or restores a
        // resizable window.
        Window& pressed = window;
        // Initial values that the desktop's settings replace just below.
        gint double_click_ms = 400;
        gint double_click_distance = 5;
        g_object_get(gtk_widget_get_settings(toplevel), "gtk-double-click-time", &double_click_ms,
                     "gtk-double-click-distance", &double_click_distance, nullptr);
        const gint64 now = g_get_monotonic_time();
        // Times are in microseconds. With 400 ms and a distance of 5, presses at (100, 10) and
        // (103, 12) that are 250 ms apart pass: 250000 <= 400000, 3 <= 5 and 2 <= 5. A stored time
        // of 0 means that there is no earlier press to pair with.
        if (gtk_window_get_resizable(GTK_WINDOW(toplevel)) && pressed.last_drag_us != 0 &&
            now - pressed.last_drag_us <= gint64{double_click_ms} * 1000 &&
            std::abs(x - pressed.last_drag_x) <= double_click_distance &&
            std::abs(y - pressed.last_drag_y) <= double_click_distance) {
            // Clearing the time makes a third quick press count as a first one, so it does not
            // toggle the window back.
            pressed.last_drag_us = 0;
            toggle_maximized(pressed);
            return {};
        }
        // Recorded before the button is checked, so that a quick click that moves nothing still
        // counts as the first half of a double click.
        pressed.last_drag_us = now;
        pressed.last_drag_x = x;
        pressed.last_drag_y = y;
        // A press already released (a quick click) moves nothing: a move begun now would follow
        // the pointer until the next click.
        GdkModifierType buttons{};
        gdk_device_get_state(pointer, gtk_widget_get_window(toplevel), nullptr, &buttons);
        if ((buttons & GDK_BUTTON1_MASK) == 0) return {};
        gtk_window_begin_move_drag(GTK_WINDOW(toplevel), 1, x, y, gtk_get_current_event_time());
        return {};
    });
}

commands::TextResult<void> GtkWindowHost::set_close_intercepted(const std::string& label, bool intercepted) {
    // Just stores the flag; on_delete reads it at the next close request.
    return on_window(label, [&](Window& window) { window.close_intercepted = intercepted; });
}

commands::TextResult<services::WindowPosition> GtkWindowHost::outer_position(const std::string& label) {
    return main_.run([&]() -> commands::TextResult<services::WindowPosition> {
        auto window = find(label);
        if (!window) return commands::fail_text(window.error());
        GtkWidget* toplevel = (*window)->toplevel;
        GdkWindow* gdk = gtk_widget_get_window(toplevel);
        // A mapped window reports the corner of its outer frame. Otherwise there is no frame on
        // screen, and the position GTK holds for the window is used.
        if (gdk != nullptr && gtk_widget_get_mapped(toplevel)) {
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gdk, &frame);
            return services::WindowPosition{frame.x, frame.y};
        }
        services::WindowPosition position;
        gtk_window_get_position(GTK_WINDOW(toplevel), &position.x, &position.y);
        return position;
    });
}

// Each call replaces the earlier region as a whole, so `rects` must list all the parts that should
// react to the pointer.
commands::TextResult<void> GtkWindowHost::set_drawn_region(const std::string& label,
                                                           const std::vector<services::WindowRect>& rects) {
    return main_.run([&]() -> commands::TextResult<void> {
        auto window = find(label);
        if (!window) return commands::fail_text(window.error());
        GtkWidget* toplevel = (*window)->toplevel;
        // Shapes are set on the GdkWindow, which a window not shown yet gets by being realized.
        gtk_widget_realize(toplevel);
        GdkWindow* gdk = gtk_widget_get_window(toplevel);
        if (gdk == nullptr) return commands::fail_text("window " + label + " has no surface");
        cairo_region_t* region = cairo_region_create();
        for (const auto& rect : rects) {
            const cairo_rectangle_int_t area{rect.x, rect.y, rect.width, rect.height};
            // Overlapping rectangles merge. An empty list leaves an empty region, and then the
            // window takes no pointer input anywhere.
            cairo_region_union_rectangle(region, &area);
        }
        // Limits pointer input alone: clicks outside the region go to whatever lies beneath the
        // window.
        gdk_window_input_shape_combine_region(gdk, region, 0, 0);
        // Without a compositing manager the transparent parts would show as black: the window
        // keeps only what the page draws.
        if (gdk_screen_is_composited(gtk_widget_get_screen(toplevel))) {
            // A null region removes a shape set by an earlier call, for instance one made before a
            // compositing manager was running.
            gdk_window_shape_combine_region(gdk, nullptr, 0, 0);
        } else {
            gdk_window_shape_combine_region(gdk, region, 0, 0);
        }
        cairo_region_destroy(region);
        return {};
    });
}

}  // namespace tembrivol::platform
