/*
 * Picks a folder by trying the window title, then the earlier choice, then the list order, and
 * stores nothing itself.
 */
#include "file_manager/folder_choice.hpp"

#include <algorithm>

#include "services/path_service.hpp"

namespace tembrivol::file_manager {

std::string choose_active_folder(const std::vector<std::string>& shown, const std::string& title,
                                 const std::string& previous) {
    // The title beats the previous choice: with /a/src and /b/src shown, "src" gives /a/src even
    // after /b/src.
    if (!title.empty()) {
        const auto match = std::ranges::find_if(shown, [&](const std::string& folder) {
            return folder == title || services::last_component(folder) == title;
        });
        if (match != shown.end()) return *match;
    }
    if (!previous.empty() && std::ranges::find(shown, previous) != shown.end()) return previous;
    return shown.empty() ? std::string() : shown.front();
}

}  // namespace tembrivol::file_manager
