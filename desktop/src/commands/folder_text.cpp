/*
 * Judges a folder text by its characters alone; the folder need not exist.
 */
#include "commands/folder_text.hpp"

namespace tembrivol::commands {

bool is_absolute_folder_text(std::string_view text) {
    return !text.empty() && text.front() == '/' && text.find('\0') == std::string_view::npos;
}

}  // namespace tembrivol::commands
