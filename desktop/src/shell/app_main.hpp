#pragma once
// The start of the desktop application, and its setup hook.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shell/locale.hpp"
#include "shell/shell_builder.hpp"

namespace tembrivol::shell {

struct NamedPlugin {
    std::string name;
    std::shared_ptr<PluginService> service;
};

// Installs the single-instance hand-over, the plugins (in the order given), the setup hook, the
// command handler and the tray menu in the user's language, then runs the shell. Answers the
// process's exit code: 0 when the loop ended or the command line was handed over, 1 (after
// writing the reason to `err`) when the shell could not start or run.
int app_main(ShellBuilder& builder, CommandHandler dispatch_command, std::vector<NamedPlugin> plugins,
             const EnvLookup& env, std::ostream& out, std::ostream& err);

// Prepares the data folder, opens the main window with this launch's setup arguments, sizes and
// places the small windows, registers the context-menu entry (a failure is ignored), exports the
// stored log level and starts the foreground-folder watcher. The first other failure is answered.
commands::TextResult<void> setup_app(AppHandle& app);

}  // namespace tembrivol::shell
