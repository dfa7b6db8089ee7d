// The desktop application: the shell on GTK around the command dispatcher.

#include <glib.h>

#include <iostream>
#include <string>
#include <vector>

#include "command_layer.hpp"
#include "commands/dispatcher.hpp"
#include "commands/process_exit.hpp"
#include "commands/worker_pool.hpp"
#include "karvo/env.hpp"
#include "platform/gtk_shell.hpp"
#include "shell/active_folder.hpp"
#include "shell/app_main.hpp"
#include "shell/command_shell_services.hpp"
#include "shell/desktop_integration.hpp"

int main(int argc, char** argv) {
    using namespace tembrivol;

    gchar* cwd = g_get_current_dir();
    std::vector<std::string> arguments(argv, argv + argc);
    const auto folders = make_app_folders();
    const auto desktop = shell::make_inactive_desktop_integration();
    shell::ImmediateProcessExit process;
    platform::GtkShell gtk_shell({std::move(arguments), cwd, *folders, *desktop, process, std::cout, nullptr});
    g_free(cwd);

    shell::ActiveFolder active_folder;
    shell::CommandShellServices shell_services(gtk_shell.app(), active_folder);
    commands::WorkerPool workers;
    const auto bodies = make_command_bodies();
    commands::CommandDispatcher dispatcher(*bodies, shell_services, workers);

    const int exit_code = shell::app_main(
        gtk_shell,
        [&dispatcher](commands::CommandCall call, std::unique_ptr<commands::Responder> responder) {
            dispatcher.dispatch_command(std::move(call), std::move(responder));
        },
        {}, [](const std::string& name) { return karvo::env::get(name); }, std::cout, std::cerr);
    // Commands may still run on the workers: end here rather than tear them down under them.
    commands::end_process_now(exit_code);
}
