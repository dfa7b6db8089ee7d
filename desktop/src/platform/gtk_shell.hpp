#pragma once
// The desktop shell on GTK: one instance per user, the configured windows, the tray, the command
// channel of every page, and GTK's event loop on the calling (main) thread.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/appindicator_tray.hpp"
#include "platform/gtk_window_host.hpp"
#include "platform/main_thread.hpp"
#include "platform/single_instance.hpp"
#include "shell/app_handle.hpp"
#include "shell/bridge.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/shell_builder.hpp"

namespace tembrivol::platform {

class GtkShell final : public shell::ShellBuilder {
public:
    struct Parts {
        // This launch's argument list, program path first, and working folder.
        std::vector<std::string> argv;
        std::string cwd;
        shell::AppFolders& folders;
        shell::DesktopIntegration& desktop;
        shell::ProcessExit& process;
        std::ostream& out;
        // How this launch finds a running instance; nullptr for the default (session bus when one
        // answers, else a socket).
        std::unique_ptr<SingleInstance> single_instance;
    };

    // On the main thread; touches no display yet.
    explicit GtkShell(Parts parts);
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // The running application; its windows and tray work once start() has succeeded.
    shell::AppHandle& app() { return app_; }
    const MainThread& main_thread() const { return main_; }
    GtkWindowHost& windows() { return windows_; }
    AppIndicatorTray& tray() { return tray_; }

    void register_single_instance(shell::SecondInstanceHandler handler) override;
    void register_plugin(std::string name, std::shared_ptr<shell::PluginService> service) override;
    void set_setup_hook(shell::SetupHook hook) override;
    void set_command_handler(shell::CommandHandler handler) override;
    void set_tray(shell::TrayMenu menu, shell::TrayHandler handler) override;
    commands::TextResult<shell::RunOutcome> run(const shell::ShellConfiguration& configuration) override;

    // run() up to the event loop: claims the single instance, opens the display, shows the tray,
    // creates the configured windows and runs the setup hook. Tests iterate the loop themselves.
    commands::TextResult<shell::RunOutcome> start(const shell::ShellConfiguration& configuration);

private:
    MainThread main_;
    shell::PluginRegistry plugins_;
    shell::BridgeRouter router_{plugins_};
    GtkWindowHost windows_;
    AppIndicatorTray tray_;
    shell::AppHandle app_;
    Launch launch_;
    std::unique_ptr<SingleInstance> single_instance_;
    shell::SecondInstanceHandler second_instance_;
    shell::SetupHook setup_hook_;
    std::optional<shell::TrayMenu> tray_menu_;
    shell::TrayHandler tray_handler_;
};

}  // namespace tembrivol::platform
