// The desktop application: the shell on GTK around the command dispatcher, with the services that
// the pages call, the file-manager integration and the updater.

#include <gdk/gdk.h>
#include <glib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/env.hpp"
#include "command_layer.hpp"
#include "commands/app_identity.hpp"
#include "commands/dispatcher.hpp"
#include "commands/process_exit.hpp"
#include "commands/worker_pool.hpp"
#include "file_manager/file_manager_integration.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/file_manager_bus.hpp"
#include "platform/gtk_dialog_host.hpp"
#include "platform/gtk_shell.hpp"
#include "platform/gtk_update_prompt.hpp"
#include "platform/x11_foreground_window.hpp"
#include "platform/x11_shortcut_host.hpp"
#include "services/application_entry.hpp"
#include "services/page_services.hpp"
#include "shell/active_folder.hpp"
#include "shell/app_main.hpp"
#include "shell/command_shell_services.hpp"
#include "shell/hosted_services.hpp"

namespace {

// On Linux this link leads to the executable's full path, however the program was started. An
// error gives an empty path, which main and add_context_menu both test for.
std::filesystem::path running_program() {
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program;
}

// GLib answers null when no download folder is configured, and then "Downloads" below the home
// folder is used.
std::filesystem::path download_dir() {
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return downloads;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::string embedded_icon(std::string_view name) {
    GBytes* bytes = tembrivol::platform::lookup_icon(name);
    if (bytes == nullptr) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The bytes belong to the GBytes, so they are copied before the reference is given back. A
    // name without an icon has already returned an empty string above.
    std::string text(data, size);
    g_bytes_unref(bytes);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tembrivol;
    const auto environment = [](const std::string& name) { return karvo::env::get(name); };
    // Window placement, keep-on-top, global shortcuts and the window in front work on X11 only, so
    // under Wayland the program runs through XWayland. Only where there is no X display at all
    // does the toolkit fall back to Wayland, and those services then answer errors.
    karvo::env::set("GDK_BACKEND", "x11,wayland");
    // The windows' class (both its parts), which the application entry names.
    g_set_prgname(std::string(kIdentifier).c_str());
    gdk_set_program_class(std::string(kIdentifier).c_str());

    // GLib allocates this string, and it is owned here until g_free, which follows once the shell
    // has been built from it.
    gchar* cwd = g_get_current_dir();
    std::vector<std::string> arguments(argv, argv + argc);
    const std::filesystem::path program = running_program();
    const auto folders = make_app_folders();
    shell::ActiveFolder active_folder;
    // The last two parts are functions rather than objects, because the watcher calls them on its
    // own thread. active_folder is shared: the watcher stores into it, and the command services
    // below receive the same object.
    file_manager::FileManagerIntegration desktop({
        program,
        g_get_user_data_dir(),
        environment,
        std::cout,
        active_folder,
        [] { return std::make_unique<platform::X11ForegroundWindow>(); },
        [] { return std::make_unique<platform::FileManagerBus>(); },
    });
    shell::ImmediateProcessExit process;
    // The shell is built from references to locals declared above, such as desktop and process, so
    // these have to be declared first. arguments is moved from and must not be read afterwards.
    platform::GtkShell gtk_shell({std::move(arguments), cwd, *folders, desktop, process, std::cout, nullptr});
    g_free(cwd);

    // With an unknown path the application entry would have nothing to start, so it is skipped. A
    // failed installation is reported on stderr and the start goes on.
    if (!program.empty()) {
        const auto installed = services::install_files(services::application_entry_files(
            program, g_get_user_data_dir(), {embedded_icon("icons/32x32.png"), embedded_icon("icons/scalable.svg")}));
        if (!installed) std::cerr << "cannot install the application entry: " << installed.error() << '\n';
    }

    const auto app_data_dir = folders->resolve_app_data_dir();
    // When the data folder cannot be resolved, an empty path takes its place and the start
    // continues. The resource folder is the one that holds the program: /opt/x/bin/app gives
    // /opt/x/bin.
    services::ServiceFolders service_folders{app_data_dir.value_or(std::filesystem::path()), program.parent_path(),
                                             download_dir()};
    // One scope serves both the windows and the page services. The windows get its address, so it
    // has to stay alive while they use it.
    services::FileScope scope(service_folders.app_data_dir, service_folders.resource_dir);
    gtk_shell.windows().set_asset_scope(&scope);
    gtk_shell.windows().set_hosted_services(
        shell::usable_hosted_services({TEMBRIVOL_ACCOUNT_SERVICE_URL, TEMBRIVOL_ACCOUNT_SERVICE_KEY,
                                       TEMBRIVOL_ANALYTICS_HOST, TEMBRIVOL_ANALYTICS_KEY},
                                      std::cerr));
    services::KeyValueStores stores;
    platform::GtkDialogHost dialogs(gtk_shell.windows());
    platform::X11ShortcutHost shortcuts;
    // The lambda given to the page services captures this reference, which stays valid because
    // gtk_shell lives until the process ends.
    const auto& main_thread = gtk_shell.main_thread();
    auto plugins = services::page_services({
        service_folders,
        scope,
        stores,
        gtk_shell.windows(),
        gtk_shell.windows(),
        dialogs,
        shortcuts,
        services::default_uri_launcher(),
        services::AutostartEntry(services::AutostartEntry::default_location(g_get_user_config_dir()), program),
        [&main_thread](std::function<void()> work) { main_thread.post(std::move(work)); },
    });

    shell::CommandShellServices shell_services(gtk_shell.app(), active_folder);
    commands::WorkerPool workers;
    const auto bodies = make_command_bodies();
    // The dispatcher is built on the bodies, the shell services and the workers, so they are
    // declared before it and must remain while commands run.
    commands::CommandDispatcher dispatcher(*bodies, shell_services, workers);

    platform::start_updater_when_running(main_thread, {TEMBRIVOL_UPDATE_HOST, TEMBRIVOL_UPDATE_PUBLIC_KEY}, program);
    // The dispatch lambda captures the dispatcher by reference, which holds because main does not
    // return while commands are still running. The plugins are handed over and are not used here
    // again.
    const int exit_code = shell::app_main(
        gtk_shell,
        [&dispatcher](commands::CommandCall call, std::unique_ptr<commands::Responder> responder) {
            dispatcher.dispatch_command(std::move(call), std::move(responder));
        },
        std::move(plugins), environment, std::cout, std::cerr);
    // Commands may still run on the workers: end here rather than tear them down under them.
    commands::end_process_now(exit_code);
}
