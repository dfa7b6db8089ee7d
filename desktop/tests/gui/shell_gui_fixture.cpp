#include "gui/shell_gui_fixture.hpp"

#include <gtk/gtk.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/socket_single_instance.hpp"
#include "shell/app_main.hpp"

namespace tembrivol::gui_test {
namespace {

// app_main's builder, except that run() returns once start-up is done: the test owns the loop.
class StartOnly final : public shell::ShellBuilder {
public:
    explicit StartOnly(platform::GtkShell& shell) : shell_(shell) {}
    void register_single_instance(shell::SecondInstanceHandler handler) override {
        shell_.register_single_instance(std::move(handler));
    }
    void register_plugin(std::string name, std::shared_ptr<shell::PluginService> service) override {
        shell_.register_plugin(std::move(name), std::move(service));
    }
    void set_setup_hook(shell::SetupHook hook) override { shell_.set_setup_hook(std::move(hook)); }
    void set_command_handler(shell::CommandHandler handler) override { shell_.set_command_handler(std::move(handler)); }
    void set_tray(shell::TrayMenu menu, shell::TrayHandler handler) override {
        shell_.set_tray(std::move(menu), std::move(handler));
    }
    commands::TextResult<shell::RunOutcome> run(const shell::ShellConfiguration& configuration) override {
        return shell_.start(configuration);
    }

private:
    platform::GtkShell& shell_;
};

}  // namespace

commands::TextResult<void> TempAppFolders::ensure_app_dirs(const std::filesystem::path& dir) {
    for (const char* folder : {"logs", "projects", "projects_covers"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir / folder, ec);
        if (ec) return commands::fail_text(ec.message());
    }
    return {};
}

ShellGuiTest::~ShellGuiTest() {
    // The workers stop before the windows they may use. A command that the interface sent by
    // itself may still be running and waiting for the main thread (a mode switch moving windows),
    // so the loop keeps turning while they stop.
    dispatcher_.reset();
    if (workers_) {
        std::atomic<bool> stopped = false;
        std::thread stopper([&] {
            workers_.reset();
            stopped = true;
        });
        wait_until([&] { return stopped.load(); }, std::chrono::minutes(2));
        stopper.join();
    }
    services_.reset();
    shell_.reset();
    dialogs_.reset();
    // Let the toolkit finish tearing the windows down.
    wait_until([] { return false; }, std::chrono::milliseconds(50));
}

void ShellGuiTest::start(std::vector<std::string> argv, std::unique_ptr<platform::SingleInstance> single_instance) {
    if (!single_instance) {
        std::filesystem::create_directories(temp / "run");
        single_instance = std::make_unique<platform::SocketSingleInstance>(temp / "run" / "instance");
    }
    const std::string cwd = temp.path().string();
    shell_ = std::make_unique<platform::GtkShell>(
        platform::GtkShell::Parts{std::move(argv), cwd, folders, *desktop, exit, out, std::move(single_instance)});
    shell_->windows().set_asset_scope(&scope);
    shell_->windows().set_hosted_services(hosted_services);
    dialogs_ = std::make_unique<platform::GtkDialogHost>(shell_->windows());
    const auto& main_thread = shell_->main_thread();
    auto plugins = services::page_services({
        service_folders,
        scope,
        stores_,
        shell_->windows(),
        shell_->windows(),
        *dialogs_,
        shortcuts_,
        [this](const std::string& url) -> commands::TextResult<void> {
            opened_addresses.push_back(url);
            return {};
        },
        services::AutostartEntry(services::AutostartEntry::default_location(temp / "config"),
                                 temp / "program/tembrivol"),
        [&main_thread](std::function<void()> work) { main_thread.post(std::move(work)); },
    });
    services_ = std::make_unique<shell::CommandShellServices>(shell_->app(), active_folder_);
    workers_ = std::make_unique<commands::WorkerPool>(4);
    dispatcher_ = std::make_unique<commands::CommandDispatcher>(
        real_bodies != nullptr ? *real_bodies : static_cast<commands::CommandBodies&>(bodies), *services_, *workers_);
    StartOnly builder(*shell_);
    const auto environment = [](const std::string& name) -> std::optional<std::string> {
        if (name == "LANG") return "en_US.UTF-8";
        return std::nullopt;
    };
    const int code = shell::app_main(
        builder,
        [this](commands::CommandCall call, std::unique_ptr<commands::Responder> responder) {
            // While the test ends the loop keeps turning without a dispatcher, and a page may
            // still send a call (a list reloading after an event).
            if (!dispatcher_) return responder->fail("the test is ending");
            dispatcher_->dispatch_command(std::move(call), std::move(responder));
        },
        std::move(plugins), environment, out, err);
    ASSERT_EQ(code, 0) << err.str();
}

bool ShellGuiTest::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

std::optional<json> ShellGuiTest::js(const std::string& label, const std::string& body, const json& arguments,
                                     std::chrono::milliseconds limit) {
    WebKitWebView* view = shell_->windows().web_view(label);
    if (view == nullptr) {
        ADD_FAILURE() << "no window " << label;
        return std::nullopt;
    }
    // The answer may come long after this call gave up waiting (a page replaced meanwhile answers
    // when its objects are collected, a promise kept reachable when the view goes), so the
    // callback owns a share of where it lands.
    struct Outcome {
        bool done = false;
        std::optional<json> value;
        std::string error;
    };
    const auto outcome = std::make_shared<Outcome>();
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : arguments.items()) {
        // Every argument travels as JSON text and is parsed in the page.
        g_variant_builder_add(&builder, "{sv}", name.c_str(), g_variant_new_string(value.dump().c_str()));
    }
    std::string prelude;
    for (const auto& [name, value] : arguments.items()) prelude += name + " = JSON.parse(" + name + ");\n";
    const std::string script = prelude + body;
    webkit_web_view_call_async_javascript_function(
        view, script.c_str(), static_cast<gssize>(script.size()), g_variant_builder_end(&builder), nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Outcome>> share(static_cast<std::shared_ptr<Outcome>*>(data));
            Outcome& outcome = **share;
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value == nullptr) {
                outcome.error = error == nullptr ? "no value" : error->message;
                g_clear_error(&error);
            } else {
                char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
                outcome.value = text == nullptr ? json() : json::parse(text);
                g_free(text);
                g_object_unref(value);
            }
            outcome.done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    if (!wait_until([&] { return outcome->done; }, limit)) {
        ADD_FAILURE() << "script in " << label << " did not finish: " << body;
        return std::nullopt;
    }
    if (!outcome->value) ADD_FAILURE() << "script in " << label << " failed: " << outcome->error << "\n" << body;
    return outcome->value;
}

void ShellGuiTest::wait_for_page(const std::string& label) {
    const bool ready = wait_until([&] {
        WebKitWebView* view = shell_->windows().web_view(label);
        if (view == nullptr || webkit_web_view_is_loading(view)) return false;
        const auto state = js(label, "return document.readyState + ' ' + window.__tembrivol_window;");
        return state && *state == "complete " + label;
    });
    ASSERT_TRUE(ready) << "the page of " << label << " did not load";
}

void ShellGuiTest::load_anew(const std::string& label, const std::string& body, const json& arguments) {
    WebKitWebView* view = shell_->windows().web_view(label);
    ASSERT_NE(view, nullptr) << "no window " << label;
    // The view tells when a load has finished; the page cannot tell, as the old one answers
    // "complete" until it is replaced.
    g_object_ref(view);
    bool finished = false;
    const gulong handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                         }),
                         &finished);
    const auto answer = js(label, body, arguments);
    const bool loaded = answer == json() && wait_until([&] { return finished; });
    // Disconnected before `finished` goes; the reference keeps the view until then.
    g_signal_handler_disconnect(view, handler);
    g_object_unref(view);
    ASSERT_EQ(answer, json()) << "the page of " << label << " was not asked to load anew";
    ASSERT_TRUE(loaded) << "the page of " << label << " was not loaded anew";
    wait_for_page(label);
}

void ShellGuiTest::record_events(const std::string& label) {
    // Wraps whatever handler the page has or sets later, so its own handling goes on.
    js(label, R"(
        if (!window.__test_events) {
            window.__test_events = [];
            let inner = window.__tembrivol_emit;
            Object.defineProperty(window, "__tembrivol_emit", {
                configurable: true,
                get() {
                    return (name, payload) => {
                        window.__test_events.push([name, payload]);
                        if (inner) return inner(name, payload);
                    };
                },
                set(handler) { inner = handler; },
            });
        }
        return null;)");
}

json ShellGuiTest::events(const std::string& label) {
    return js(label, "return window.__test_events ?? null;").value_or(json());
}

json ShellGuiTest::events(const std::string& label, const std::set<std::string>& names) {
    json kept = json::array();
    for (const auto& event : events(label)) {
        if (event.is_array() && !event.empty() && event[0].is_string() && names.contains(event[0].get<std::string>())) {
            kept.push_back(event);
        }
    }
    return kept;
}

std::optional<ShellGuiTest::ScreenshotSize> ShellGuiTest::save_screenshot(const std::string& label,
                                                                          const std::string& file_name) {
    // Fonts loaded and the latest changes painted; a window that paints no frames does not hold
    // the picture back for long.
    js(label, R"(
        await document.fonts.ready;
        await Promise.race([
            new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
            new Promise((resolve) => setTimeout(resolve, 2000)),
        ]);
        return null;)");
    // As with scripts, the picture may come after this call gave up waiting.
    struct Shot {
        bool done = false;
        cairo_surface_t* surface = nullptr;
        ~Shot() {
            if (surface != nullptr) cairo_surface_destroy(surface);
        }
    };
    const auto shot = std::make_shared<Shot>();
    webkit_web_view_get_snapshot(
        shell_->windows().web_view(label), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Shot>> share(static_cast<std::shared_ptr<Shot>*>(data));
            (*share)->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            (*share)->done = true;
        },
        new std::shared_ptr<Shot>(shot));
    if (!wait_until([&] { return shot->done; })) {
        ADD_FAILURE() << "no snapshot of " << label;
        return std::nullopt;
    }
    if (shot->surface == nullptr) {
        ADD_FAILURE() << "the page of " << label << " could not be drawn";
        return std::nullopt;
    }
    const ScreenshotSize size{cairo_image_surface_get_width(shot->surface),
                              cairo_image_surface_get_height(shot->surface)};
    const std::filesystem::path folder = TEMBRIVOL_SCREENSHOT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const cairo_status_t written = cairo_surface_write_to_png(shot->surface, (folder / file_name).c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << "could not write " << (folder / file_name) << ": " << cairo_status_to_string(written);
        return std::nullopt;
    }
    return size;
}

std::optional<json> ShellGuiTest::call(const std::string& label, const std::string& command, const json& args) {
    return js(label, "return JSON.parse(await window.webkit.messageHandlers.tembrivol.postMessage({cmd, args}));",
              {{"cmd", command}, {"args", args}});
}

}  // namespace tembrivol::gui_test
