#pragma once
// The desktop shell as start-up drives it: services and handlers are installed first, then the
// shell runs, on the calling thread, until its event loop ends.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/bridge.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/tray.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::shell {

using SetupHook = std::function<commands::TextResult<void>(AppHandle& app)>;
using TrayHandler = std::function<void(AppHandle& app, const TrayEvent& event)>;
using SecondInstanceHandler =
    std::function<void(AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd)>;

struct ShellConfiguration {
    // Created, in this order, before the setup hook runs.
    std::vector<WindowSettings> windows;
};

enum class RunOutcome {
    // The event loop ran and ended.
    LoopEnded,
    // Another instance runs: this launch handed it its command line and made no window.
    HandedOver,
};

class ShellBuilder {
public:
    virtual ~ShellBuilder() = default;

    // A later launch of the program hands its argument list and working folder to `handler`,
    // run on the main thread of this instance, and ends.
    virtual void register_single_instance(SecondInstanceHandler handler) = 0;
    virtual void register_plugin(std::string name, std::shared_ptr<PluginService> service) = 0;
    virtual void set_setup_hook(SetupHook hook) = 0;
    // Receives every command call that is not a plugin call, on the main thread.
    virtual void set_command_handler(CommandHandler handler) = 0;
    virtual void set_tray(TrayMenu menu, TrayHandler handler) = 0;

    // Hands over to a running instance, or creates the configured windows, runs the setup hook
    // once and then the event loop. An error of the hook ends the run before the loop and is
    // answered.
    virtual commands::TextResult<RunOutcome> run(const ShellConfiguration& configuration) = 0;
};

}  // namespace tembrivol::shell
