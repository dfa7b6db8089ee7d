#pragma once
// The updater's own questions as GTK dialogs, asked on the main thread while the updater's thread
// waits for the answer.

#include "platform/main_thread.hpp"
#include "updater/updater.hpp"

namespace tembrivol::platform {

class GtkUpdatePrompt final : public updater::UpdatePrompt {
public:
    explicit GtkUpdatePrompt(const MainThread& main) : main_(main) {}
    bool ask_install(const std::string& version, const std::string& notes) override;
    bool ask_restart(const std::string& version) override;

private:
    const MainThread& main_;
};

// Starts the updater on a thread of its own once the event loop runs (in the instance that keeps
// running, never in a launch that hands over). Does nothing when updating is off.
void start_updater_when_running(const MainThread& main, updater::UpdateSettings settings,
                                std::filesystem::path program);

}  // namespace tembrivol::platform
