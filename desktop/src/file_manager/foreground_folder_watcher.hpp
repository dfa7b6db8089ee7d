#pragma once
// The foreground-folder watcher: once a second it asks which window is in front and which folders
// the file manager's windows show, and keeps the chosen folder in the shared ActiveFolder.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"
#include "shell/active_folder.hpp"

namespace tembrivol::file_manager {

class ForegroundWindowSource {
public:
    virtual ~ForegroundWindowSource() = default;
    // The title of the window in front when it is a visible file-manager window; "" otherwise,
    // and "" when it cannot be read.
    virtual std::string file_manager_title() = 0;
};

// What the file managers' windows show, as far as it can be read.
struct ShownFolders {
    // The local folders that the open file-manager windows show, in the file manager's order.
    std::vector<std::string> folders;
    // Why no file-manager window can be read at all (no session bus, nobody owns the file
    // manager's bus name, its owner lacks the property); empty when the folders were read.
    std::string unavailable;
};

class OpenFolderSource {
public:
    virtual ~OpenFolderSource() = default;
    // An error (a call that failed on the way) fails the pass; a source that cannot be read at
    // all is no error but counts as no window.
    virtual commands::TextResult<ShownFolders> shown_folders() = 0;
};

// What the watcher remembers between passes: the unavailability reason it has reported.
struct ForegroundFolderWatchState {
    std::string reported_unavailable;
};

// One pass: keeps the shown folders that exist (virtual locations and vanished folders are
// dropped) and stores the choice. A failure to list the folders leaves the stored folder as it
// is, logs the error at DEBUG and writes "get_foreground_explorer_window_path error: <error>".
// A source that cannot be read stores "" and writes "file-manager folders unavailable: <reason>"
// once, until the reason changes or the folders can be read again.
void run_foreground_folder_pass(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                                shell::ActiveFolder& active, std::ostream& out, ForegroundFolderWatchState& state);

// Passes forever, one at once and then one after every second; for the watcher's own thread.
[[noreturn]] void watch_foreground_folder_forever(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                                                  shell::ActiveFolder& active, std::ostream& out);

}  // namespace tembrivol::file_manager
