/*
 * Binds X11 key combinations to callbacks through libkeybinder. The library gets the raw heap
 * address of the callback as user data, and on_key calls through it, so the callback must outlive
 * the binding.
 */
#include "platform/keybinder_shortcut_host.hpp"

#include <keybinder.h>

namespace tembrivol::platform {
namespace {

void on_key(const char*, void* data) { (*static_cast<std::function<void()>*>(data))(); }

}  // namespace

KeybinderShortcutHost::~KeybinderShortcutHost() {
    for (const auto& [accelerator, handler] : handlers_) keybinder_unbind_all(accelerator.c_str());
}

shell::ShellResult<void> KeybinderShortcutHost::grab(const std::string& x11_accelerator, std::function<void()> on_press) {
    static const bool initialised = [] {
        keybinder_init();
        return true;
    }();
    (void)initialised;
    release(x11_accelerator);
    auto handler = std::make_unique<std::function<void()>>(std::move(on_press));
    // Only a successful bind reaches the map; on failure the unique_ptr frees the callback, and an
    // earlier grab of this accelerator is already gone.
    if (!keybinder_bind(x11_accelerator.c_str(), on_key, handler.get())) {
        return shell::shell_error("cannot grab " + x11_accelerator + " (another program may hold it)");
    }
    handlers_[x11_accelerator] = std::move(handler);
    return {};
}

void KeybinderShortcutHost::release(const std::string& x11_accelerator) {
    if (!handlers_.contains(x11_accelerator)) return;
    // Unbinding comes before erasing because the library holds the callback's address until then.
    keybinder_unbind_all(x11_accelerator.c_str());
    handlers_.erase(x11_accelerator);
}

}  // namespace tembrivol::platform
