#pragma once
// Which of the folders the file manager's windows show is the one the user is looking at.

#include <string>
#include <vector>

namespace tembrivol::file_manager {

// The first rule that applies: the first shown folder whose full path or last component equals
// the foreground title (an empty title matches nothing); the previous choice while it is still
// shown; the first shown folder; "" when none is shown. Comparisons are exact.
std::string choose_active_folder(const std::vector<std::string>& shown, const std::string& title,
                                 const std::string& previous);

}  // namespace tembrivol::file_manager
