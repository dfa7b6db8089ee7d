#pragma once
// The running application as its setup hook, tray handler, second-launch callback and window-mode
// commands see it.

#include <ostream>

#include "shell/app_folders.hpp"
#include "shell/command_line.hpp"
#include "shell/desktop_integration.hpp"
#include "shell/process_exit.hpp"
#include "shell/tray.hpp"
#include "shell/window_host.hpp"

namespace tembrivol::shell {

struct AppHandle {
    WindowHost& windows;
    TrayHost& tray;
    AppFolders& folders;
    DesktopIntegration& desktop;
    ProcessExit& process;
    // The command line of this launch as parsed at start.
    commands::TextResult<CommandLine> command_line;
    // Where the diagnostic lines go (standard output in the program); each line is flushed.
    std::ostream& out;
};

}  // namespace tembrivol::shell
