#pragma once
// The foreground-folder watcher: once a second it asks which window is in front and which folders
// the file manager's windows show, and keeps the chosen folder in the shared ActiveFolder.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/active_folder.hpp"
#include "shell/shell_result.hpp"

namespace tembrivol::file_manager {

class ForegroundWindowSource {
public:
    virtual ~ForegroundWindowSource() = default;
    // The title of the window in front when it is a visible file-manager window; "" otherwise,
    // and "" when it cannot be read.
    virtual std::string file_manager_title() = 0;
};

class OpenFolderSource {
public:
    virtual ~OpenFolderSource() = default;
    // The local folders that the open file-manager windows show, in the file manager's order;
    // empty when no file manager runs. An error fails the pass.
    virtual shell::ShellResult<std::vector<std::string>> shown_folders() = 0;
};

// One pass: keeps the shown folders that exist (virtual locations and vanished folders are
// dropped) and stores the choice. A failure to list the folders leaves the stored folder as it
// is, logs the error at DEBUG and writes "get_foreground_explorer_window_path error: <error>".
void run_watch_pass(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                    shell::ActiveFolder& active, std::ostream& out);

// Passes forever, one at once and then one after every second; for the watcher's own thread.
[[noreturn]] void watch_forever(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                                shell::ActiveFolder& active, std::ostream& out);

}  // namespace tembrivol::file_manager
