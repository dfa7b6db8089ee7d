#pragma once
// The entry "Create projects with Tembrivol" in the context menus of the Linux file managers, for a
// folder and for the background of a shown folder: a script for GNOME Files, action files for Nemo,
// a service menu for Dolphin and an action in the file-manager actions format. Each starts the
// program as [program, "--args", "create_project", folder], the folder filled in by the file
// manager's own placeholder or handed to the script as an argument, never pasted into a shell
// command line.

#include <filesystem>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::file_manager {

inline constexpr std::string_view kEnglishLabel = "Create projects with Tembrivol";
inline constexpr std::string_view kChineseLabel = "使用Orvashel创建项目";
// Every file written here carries this line, and only such files are ever replaced.
inline constexpr std::string_view kOwnerMark = "Written by Tembrivol Lite";

struct MenuFile {
    std::filesystem::path path;
    std::string contents;
    int mode = 0644;
};

// The files for `program` below the user's data folder (~/.local/share), in the order written.
std::vector<MenuFile> context_menu_files(const std::string& label, const std::filesystem::path& program,
                                         const std::filesystem::path& data_home);

// Files of earlier starts that the current files replace: GNOME Files names a script after its
// menu label, so a change of language leaves the script of the other label behind.
std::vector<std::filesystem::path> replaced_menu_files(const std::string& label,
                                                       const std::filesystem::path& data_home);

// Removes each file that is ours; a file that is not ours, or is not there, is left alone.
void remove_menu_files(const std::vector<std::filesystem::path>& paths);

// The icon that the entries show: the program's, from the icon theme of the application entry.
inline constexpr std::string_view kMenuIconName = "com.quavelt.tembrivol-lite";

// Writes each file crash-safely; the first error is answered and the later files are not written.
// A file at one of the places that is not ours is left alone, and is an error.
commands::TextResult<void> write_menu_files(const std::vector<MenuFile>& files);

}  // namespace tembrivol::file_manager
