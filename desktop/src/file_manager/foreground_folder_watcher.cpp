/*
 * Polls the window title and the shown folders, and turns them into one stored folder per pass.
 * The outcome of the listing decides what happens to the stored value: an error keeps it, an
 * unavailable source empties it, and a successful read replaces it with a new choice.
 */
#include "file_manager/foreground_folder_watcher.hpp"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "file_manager/folder_choice.hpp"

namespace tembrivol::file_manager {
namespace {

constexpr const char* kTarget = "commands::utils::explorer";

bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

void run_foreground_folder_pass(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                                shell::ActiveFolder& active, std::ostream& out, ForegroundFolderWatchState& state) {
    const std::string title = foreground.file_manager_title();
    auto shown = folders.shown_folders();
    if (!shown) {
        {
            auto logging = karvo::log::init_logging();
            KARVO_DEBUG(kTarget, "get_active_explorer_window_path error {}", karvo::text::quoted(shown.error()));
        }
        out << "get_foreground_explorer_window_path error: " << shown.error() << '\n' << std::flush;
        return;
    }
    if (!shown->unavailable.empty()) {
        // Polled every second: said once, not every second for ever.
        if (shown->unavailable != state.reported_unavailable) {
            out << "file-manager folders unavailable: " << shown->unavailable << '\n' << std::flush;
            state.reported_unavailable = shown->unavailable;
        }
        // Emptying the stored folder also means that the next successful pass has no previous
        // choice to hold on to.
        active.replace("");
        return;
    }
    // Forgetting the reason after a good read lets the same one be written again if it returns. A
    // pass that ends in an error returns earlier and leaves the reason remembered.
    state.reported_unavailable.clear();
    std::erase_if(shown->folders, [](const std::string& folder) { return !exists(folder); });
    active.replace(choose_active_folder(shown->folders, title, active.read()));
}

void watch_foreground_folder_forever(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                                     shell::ActiveFolder& active, std::ostream& out) {
    // Lives outside the loop, since a fresh state for each pass would repeat the message every
    // second.
    ForegroundFolderWatchState state;
    while (true) {
        run_foreground_folder_pass(foreground, folders, active, out, state);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace tembrivol::file_manager
