#pragma once
// The application beside the Linux file managers: the context-menu entry, written at every start,
// and the foreground-folder watcher on a detached thread of its own.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "file_manager/foreground_folder_watcher.hpp"
#include "shell/active_folder.hpp"
#include "shell/desktop_integration.hpp"
#include "shell/locale.hpp"

namespace tembrivol::file_manager {

class FileManagerIntegration final : public shell::DesktopIntegration {
public:
    struct Parts {
        // The running program's full path.
        std::filesystem::path program;
        // The user's data folder, ~/.local/share.
        std::filesystem::path data_home;
        shell::EnvLookup env;
        std::ostream& out;
        shell::ActiveFolder& active;
        // Made on the watcher's thread, which then owns them.
        std::function<std::unique_ptr<ForegroundWindowSource>()> make_foreground;
        std::function<std::unique_ptr<OpenFolderSource>()> make_folders;
    };

    explicit FileManagerIntegration(Parts parts) : parts_(std::move(parts)) {}

    // The label in the user's language, then the files; writes "Context menu items added!" after
    // the last one.
    commands::TextResult<void> add_context_menu() override;
    void start_foreground_folder_watcher() override;

private:
    Parts parts_;
};

}  // namespace tembrivol::file_manager
