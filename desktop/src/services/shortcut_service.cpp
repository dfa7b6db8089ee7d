/*
 * Lets pages claim global key combinations through a ShortcutHost and sends each press back to the
 * window that asked. Every text is first converted by x11_accelerator(), and `grabs_` is keyed by
 * the converted form, so two spellings of one combination count as the same shortcut. The host and
 * the window host are held by reference and must outlive the service.
 */
#include "services/shortcut_service.hpp"

#include <map>

#include "services/accelerator.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "global-shortcut";

class ShortcutService final : public shell::PluginService {
public:
    ShortcutService(ShortcutHost& host, shell::WindowHost& windows) : host_(host), windows_(windows) {}
    ~ShortcutService() override {
        // The press callbacks hold `this`, so the grabs are given back before the object goes.
        for (const auto& [grabbed, accelerator] : grabs_) host_.release(grabbed);
    }

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        if (call.operation == "unregister_all") {
            // `grabs_` does not record windows, so this drops the shortcuts of all of them, not
            // just the caller's.
            for (const auto& [grabbed, accelerator] : grabs_) host_.release(grabbed);
            grabs_.clear();
            return responder->succeed(nullptr);
        }
        if (call.operation != "register" && call.operation != "is_registered") {
            return responder->fail(unknown_operation_text(kName, call.operation));
        }
        const auto accelerator = text_argument(call.arguments, "accelerator");
        if (!accelerator) return responder->fail(bad_argument_text(kName, "accelerator", "a text"));
        const auto grabbed = x11_accelerator(*accelerator);
        if (!grabbed) return responder->fail(std::string(kName) + ": " + grabbed.error());
        if (call.operation == "is_registered") return responder->succeed(grabs_.contains(*grabbed));
        // A second registration fails even when it comes from another window; the first one keeps
        // the combination.
        if (grabs_.contains(*grabbed)) {
            return responder->fail(std::string(kName) + ": " + *accelerator + " is registered already");
        }
        // Label and text are copied because the callback runs long after this call has returned.
        // The event carries the page's own spelling, not the converted one.
        auto done = host_.grab(*grabbed, [this, label = call.window_label, text = *accelerator] {
            (void)windows_.emit_to(label, kShortcutPressedEvent, {{"accelerator", text}});
        });
        if (!done) return responder->fail(std::string(kName) + ": " + done.error());
        // Recorded only after the grab succeeded, so a refused combination is never released
        // later.
        grabs_.emplace(*grabbed, *accelerator);
        responder->succeed(nullptr);
    }

private:
    ShortcutHost& host_;
    shell::WindowHost& windows_;
    // Grabbed combination -> the text the page registered.
    std::map<std::string, std::string> grabs_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_shortcut_service(ShortcutHost& host, shell::WindowHost& windows) {
    return std::make_shared<ShortcutService>(host, windows);
}

}  // namespace tembrivol::services
