#pragma once
// Global shortcuts on X11 through libkeybinder-3.0 (a passive grab of the key combination on the
// root window). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "services/shortcut_service.hpp"

namespace tembrivol::platform {

class KeybinderShortcutHost final : public services::ShortcutHost {
public:
    ~KeybinderShortcutHost() override;
    shell::ShellResult<void> grab(const std::string& x11_accelerator, std::function<void()> on_press) override;
    void release(const std::string& x11_accelerator) override;

private:
    std::map<std::string, std::unique_ptr<std::function<void()>>> handlers_;
};

}  // namespace tembrivol::platform
