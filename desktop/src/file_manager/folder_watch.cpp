/*
 * Polls the two sources and feeds their answers through choose_active_folder into the shared
 * folder. The stored folder is both the result of a pass and the previous choice of the next one,
 * so no other state is kept between passes.
 */
#include "file_manager/folder_watch.hpp"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "file_manager/folder_choice.hpp"
#include "karvo/logging.hpp"
#include "karvo/text.hpp"

namespace tembrivol::file_manager {
namespace {

constexpr const char* kTarget = "commands::utils::explorer";

// stat follows symbolic links, so a dangling link counts as gone.
bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

void run_watch_pass(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                    shell::ActiveFolder& active, std::ostream& out) {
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
    // Filtering comes before the choice, so a vanished folder can win neither by title nor as the
    // previous choice.
    std::erase_if(*shown, [](const std::string& folder) { return !exists(folder); });
    active.replace(choose_active_folder(*shown, title, active.read()));
}

void watch_forever(ForegroundWindowSource& foreground, OpenFolderSource& folders,
                   shell::ActiveFolder& active, std::ostream& out) {
    while (true) {
        run_watch_pass(foreground, folders, active, out);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace tembrivol::file_manager
