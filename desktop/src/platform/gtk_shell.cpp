/*
 * Stores the handlers it is given and puts them to work in start, which run follows with GTK's
 * main loop. start claims the single instance before it opens the display, so a later launch can
 * hand over without one; the tray, the windows and the setup hook follow, and the first failure
 * ends the sequence.
 */
#include "platform/gtk_shell.hpp"

#include <gtk/gtk.h>

#include "shell/command_line.hpp"
#include "shell/event_service.hpp"

namespace tembrivol::platform {

// Members are built in the order the class declares them: main_ and router_ before the windows
// that refer to them, and app_ before launch_. The latter matters because app_ parses parts.argv,
// which launch_ then moves away.
GtkShell::GtkShell(Parts parts)
    : windows_(main_, router_),
      tray_(main_),
      app_{windows_, tray_, parts.folders, parts.desktop, parts.process, shell::parse_command_line(parts.argv),
           parts.out},
      launch_{std::move(parts.argv), std::move(parts.cwd)},
      single_instance_(std::move(parts.single_instance)) {
    plugins_.add(shell::kEventServiceName, shell::make_event_service(windows_));
}

GtkShell::~GtkShell() = default;

void GtkShell::register_single_instance(shell::SecondInstanceHandler handler) { second_instance_ = std::move(handler); }

void GtkShell::register_plugin(std::string name, std::shared_ptr<shell::PluginService> service) {
    plugins_.add(std::move(name), std::move(service));
}

void GtkShell::set_setup_hook(shell::SetupHook hook) { setup_hook_ = std::move(hook); }

void GtkShell::set_command_handler(shell::CommandHandler handler) { router_.set_command_handler(std::move(handler)); }

void GtkShell::set_tray(shell::TrayMenu menu, shell::TrayHandler handler) {
    tray_menu_ = std::move(menu);
    tray_handler_ = std::move(handler);
}

commands::TextResult<shell::RunOutcome> GtkShell::start(const shell::ShellConfiguration& configuration) {
    if (!single_instance_) single_instance_ = make_single_instance();
    // The launch is posted to main_ instead of being handled in the callback, so the handler runs
    // there whichever thread the claim calls back on. second_instance_ is read only when that task
    // runs.
    const auto role = single_instance_->claim(launch_, [this](Launch later) {
        main_.post([this, later = std::move(later)] {
            if (second_instance_) second_instance_(app_, later.argv, later.cwd);
        });
    });
    if (!role) return commands::fail_text(role.error());
    // A hand-over is a success, not an error, and leaves before anything is shown.
    if (*role == InstanceRole::HandedOver) return shell::RunOutcome::HandedOver;

    // Unlike gtk_init, this form returns false without a display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) return commands::fail_text("cannot open the display");
    if (tray_menu_) {
        tray_.create(*tray_menu_, [this](const shell::TrayEvent& event) {
            if (tray_handler_) tray_handler_(app_, event);
        });
    }
    for (const auto& window : configuration.windows) {
        if (auto created = windows_.create_window(window); !created) return commands::fail_text(created.error());
    }
    // Runs last, so the hook finds the tray and the configured windows in place.
    if (setup_hook_) {
        if (auto set_up = setup_hook_(app_); !set_up) return commands::fail_text(set_up.error());
    }
    // No loop has run yet; here the value only tells run that this process is the primary and
    // should enter it.
    return shell::RunOutcome::LoopEnded;
}

commands::TextResult<shell::RunOutcome> GtkShell::run(const shell::ShellConfiguration& configuration) {
    auto started = start(configuration);
    if (!started || *started == shell::RunOutcome::HandedOver) return started;
    gtk_main();
    return shell::RunOutcome::LoopEnded;
}

}  // namespace tembrivol::platform
