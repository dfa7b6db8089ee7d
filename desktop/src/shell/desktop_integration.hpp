#pragma once
// What start-up asks of the file manager's side of the desktop: the entry "Create projects with
// Tembrivol" in its context menu, and the watcher that keeps the folder the user is looking at.

#include <memory>

#include "commands/failure_text.hpp"

namespace tembrivol::shell {

class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;
    // Writes the context-menu entry; start-up ignores a failure.
    virtual commands::TextResult<void> add_context_menu() = 0;
    // Starts the foreground-folder watcher on a thread of its own that runs until the process ends.
    virtual void start_foreground_folder_watcher() = 0;
};

// Does neither: the context menu stays as it is and the active folder stays "".
std::unique_ptr<DesktopIntegration> make_inactive_desktop_integration();

}  // namespace tembrivol::shell
