#pragma once
// The freedesktop application entry and its icons in the user's data folder (~/.local/share), so
// that the program appears in the desktop's application menu and starts from there. Written at
// every start, so that the entry follows the program when it moves; a file already as it should
// be is left untouched.

#include <filesystem>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

struct InstalledFile {
    std::filesystem::path path;
    std::string contents;
};

// The images of the icon theme, by theme folder: "32x32" (PNG) and "scalable" (SVG).
struct ApplicationIcons {
    std::string png_32;
    std::string svg;
};

// The entry "applications/<identifier>.desktop" and the icons
// "icons/hicolor/{32x32,scalable}/apps/<identifier>.{png,svg}" below `data_home`.
std::vector<InstalledFile> application_entry_files(const std::filesystem::path& program,
                                                   const std::filesystem::path& data_home,
                                                   const ApplicationIcons& icons);

// Writes each file that differs from what is there (crash-safely); the first error is answered.
commands::TextResult<void> install_files(const std::vector<InstalledFile>& files);

}  // namespace tembrivol::services
