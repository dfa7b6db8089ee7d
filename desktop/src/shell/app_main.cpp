/*
 * Wires the application's parts into the shell builder, runs it and turns the result into an exit
 * code. The setup hook installed here prepares folders and windows once the shell hands it the
 * running application. Everything is registered before the run starts, because that call returns
 * only when the application is done or has failed.
 */
#include "shell/app_main.hpp"

#include "base/env.hpp"
#include "base/logging.hpp"
#include "shell/second_instance.hpp"
#include "shell/setup_args.hpp"
#include "shell/shell_config.hpp"
#include "shell/tray_menu.hpp"
#include "shell/window_modes.hpp"

namespace tembrivol::shell {

int app_main(ShellBuilder& builder, CommandHandler dispatch_command, std::vector<NamedPlugin> plugins,
             const EnvLookup& env, std::ostream& out, std::ostream& err) {
    builder.register_single_instance(on_second_instance);
    for (auto& plugin : plugins) builder.register_plugin(plugin.name, std::move(plugin.service));
    builder.set_setup_hook(setup_app);
    builder.set_command_handler(std::move(dispatch_command));

    const std::string locale = get_system_locale(env, out);
    out << "System language is: " << locale << '\n' << std::flush;
    builder.set_tray(build_tray_menu(locale), on_tray_event);

    const auto ran = builder.run(ShellConfiguration{configured_windows()});
    if (!ran) {
        err << "error while running the application: " << ran.error() << '\n' << std::flush;
        return 1;
    }
    return 0;
}

commands::TextResult<void> setup_app(AppHandle& app) {
    const auto app_data_dir = app.folders.resolve_app_data_dir();
    // The error is wrapped anew because the result types differ: a path there, nothing here.
    if (!app_data_dir) return commands::fail_text(app_data_dir.error());
    if (auto made = app.folders.ensure_app_dirs(*app_data_dir); !made) return made;

    const auto setup_args = setup_args_from_cli(app);
    if (auto created = create_main_window(app.windows, std::nullopt, setup_args); !created) {
        return created;
    }

    const std::string entry(kEntryLabel);
    // The small windows are optional: one that does not exist is passed over, while a failure on
    // an existing one ends the setup.
    if (app.windows.has_window(entry)) {
        // Resized before it is placed, so that the placement works with the expanded size.
        if (auto sized = app.windows.set_inner_size(entry, kEntryExpandedSize); !sized) return sized;
        if (auto placed = app.windows.place_at_right_centre(entry); !placed) return placed;
    }
    const std::string mini(kMiniLabel);
    if (app.windows.has_window(mini)) {
        if (auto placed = app.windows.place_at_right_centre(mini); !placed) return placed;
    }

    (void)app.desktop.add_context_menu();

    // The level is in the environment before the watcher, the one thread started here that
    // may log, begins.
    const auto level = app.folders.read_log_level();
    // A level that cannot be read becomes "error" and does not stop the start.
    karvo::env::set(karvo::log::kFilterVariable, level ? *level : std::string("error"));
    app.desktop.start_foreground_folder_watcher();
    return {};
}

}  // namespace tembrivol::shell
