#pragma once
// Global shortcuts on X11: a passive grab (XGrabKey) of the key with its modifiers on the root
// window, also with Caps Lock and Num Lock on, and a filter on the root window that hands each
// press to its handler. Over the toolkit's own display connection; main thread only.

#include <functional>
#include <map>
#include <string>

#include "services/shortcut_service.hpp"

namespace tembrivol::platform {

class X11ShortcutHost final : public services::ShortcutHost {
public:
    ~X11ShortcutHost() override;
    commands::TextResult<void> grab(const std::string& x11_accelerator, std::function<void()> on_press) override;
    void release(const std::string& x11_accelerator) override;

private:
    struct Grab {
        unsigned keycode = 0;
        unsigned modifiers = 0;
        std::function<void()> on_press;
    };
    void ensure_filter();
    static int on_event(void* xevent, void* event, void* self);

    bool filtering_ = false;
    std::map<std::string, Grab> grabs_;
};

}  // namespace tembrivol::platform
