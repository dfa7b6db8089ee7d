/*
 * Turns a label and a program path into menu file contents held in memory, and keeps that apart
 * from the functions that touch the disk. The Nemo, Dolphin and actions-format builders fill a
 * GKeyFile through one shared helper, while the GNOME Files script is put together as shell text.
 * All of them embed the owner mark, which the write and remove functions look for in an existing
 * file before they change it. Callers build the list first, write it, and then remove the script
 * that the other label left behind.
 */
#include "file_manager/context_menu_files.hpp"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/text.hpp"
#include "services/desktop_entry.hpp"

namespace tembrivol::file_manager {
namespace {

namespace fs = std::filesystem;
using services::exec_word;

// Between single quotes the shell takes every character literally except the quote itself. That
// one closes the string, adds an escaped quote and opens the string again, so a'b becomes 'a'\''b'
// and an empty text becomes ''.
std::string single_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// GNOME Files runs a script of its Scripts menu with the selected items as arguments (names
// relative to the shown folder, which is the working folder), and with none for the background.
std::string nautilus_script(const fs::path& program) {
    // Without arguments, set makes the working folder the one argument, so the loop below serves
    // the background case too. A relative name gets the working folder in front: "work" in /home/u
    // becomes /home/u/work, while a name that starts with "/" stays as it is. The trailing & lets
    // several selected folders start without waiting for one another.
    return "#!/bin/sh\n"
           "# " +
           std::string(kOwnerMark) +
           ": its entry in the file manager's Scripts menu.\n"
           "# Each folder reaches the program as one argument.\n"
           "program=" +
           single_quoted(program.string()) +
           "\n"
           "[ \"$#\" -gt 0 ] || set -- \"$PWD\"\n"
           "for folder do\n"
           "  case $folder in\n"
           "    /*) ;;\n"
           "    *) folder=$PWD/$folder ;;\n"
           "  esac\n"
           "  \"$program\" --args create_project \"$folder\" &\n"
           "done\n";
}

// The mark goes in front as a comment line, which key-file readers skip, so is_ours_or_absent can
// find it without a key of its own. The string copies the data before the GLib cleanup macros free
// it on return.
std::string key_file_text(const std::function<void(GKeyFile*)>& fill) {
    g_autoptr(GKeyFile) keys = g_key_file_new();
    fill(keys);
    gsize length = 0;
    g_autofree gchar* data = g_key_file_to_data(keys, &length, nullptr);
    return "# " + std::string(kOwnerMark) + "\n" + std::string(data, length);
}

// The program path goes through exec_word, but the placeholder is appended bare, because the file
// manager has to recognise it and fill it in.
std::string command(const fs::path& program, std::string_view placeholder) {
    return exec_word(program.string()) + " --args create_project " + std::string(placeholder);
}

// Nemo puts the path between the quotes that "Quote" names and runs the line through the GLib
// shell parser.
std::string nemo_action(const std::string& label, const fs::path& program, bool background) {
    return key_file_text([&](GKeyFile* keys) {
        const char* group = "Nemo Action";
        g_key_file_set_string(keys, group, "Name", label.c_str());
        g_key_file_set_string(keys, group, "Comment", label.c_str());
        // The background has no selected item, so %P gives the shown folder there. %F lists the
        // selected items, and "s" below limits the selection to one, so it yields a single folder.
        g_key_file_set_string(keys, group, "Exec", command(program, background ? "%P" : "%F").c_str());
        g_key_file_set_string(keys, group, "Selection", background ? "none" : "s");
        g_key_file_set_string(keys, group, "Extensions", background ? "any;" : "dir;");
        g_key_file_set_string(keys, group, "Quote", "double");
        g_key_file_set_string(keys, group, "Icon-Name", std::string(kMenuIconName).c_str());
    });
}

// Dolphin's service menus follow the desktop-entry rules: %f is one argument.
std::string dolphin_service_menu(const std::string& label, const fs::path& program) {
    return key_file_text([&](GKeyFile* keys) {
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Type", "Service");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "MimeType", "inode/directory;");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Actions", "createProject;");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin");
        // The group name has to end in the name listed under "Actions", or Dolphin finds no label
        // and no command for it.
        const char* action = "Desktop Action createProject";
        g_key_file_set_string(keys, action, "Name", label.c_str());
        g_key_file_set_string(keys, action, "Icon", std::string(kMenuIconName).c_str());
        g_key_file_set_string(keys, action, "Exec", command(program, "%f").c_str());
    });
}

// The file-manager actions format: one profile for folders, offered for a selected folder and for
// the shown folder (the location).
std::string file_manager_action(const std::string& label, const fs::path& program) {
    return key_file_text([&](GKeyFile* keys) {
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Type", "Action");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Name", label.c_str());
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Icon", std::string(kMenuIconName).c_str());
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Profiles", "folder;");
        g_key_file_set_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, "TargetContext", TRUE);
        g_key_file_set_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, "TargetLocation", TRUE);
        // The word after "X-Action-Profile" has to match the entry in "Profiles", which is how the
        // action finds its command.
        const char* profile = "X-Action-Profile folder";
        g_key_file_set_string(keys, profile, "Name", label.c_str());
        g_key_file_set_string(keys, profile, "MimeTypes", "inode/directory;");
        g_key_file_set_string(keys, profile, "Exec", command(program, "%f").c_str());
    });
}

// A file that cannot be opened counts as absent only when nothing at all is at the path. The link
// itself is examined, not its target, so a dangling link gives false, as does a file without read
// permission. A readable file must contain the mark anywhere in its text, so an empty one is not
// ours.
bool is_ours_or_absent(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::error_code ec;
        return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str().find(kOwnerMark) != std::string::npos;
}

// A script's file name is its menu label; a "/" cannot be part of a file name.
fs::path nautilus_script_path(const fs::path& data_home, std::string label) {
    std::ranges::replace(label, '/', '_');
    return data_home / "nautilus/scripts" / label;
}

}  // namespace

// Nemo gets two files because one action asks for a single selected folder and the other for no
// selection. Entries without a mode take the 0644 of MenuFile; the script needs 0755 because GNOME
// Files executes it.
std::vector<MenuFile> context_menu_files(const std::string& label, const fs::path& program, const fs::path& data_home) {
    return {
        {nautilus_script_path(data_home, label), nautilus_script(program), 0755},
        {data_home / "nemo/actions/tembrivol-create-project.nemo_action", nemo_action(label, program, false)},
        {data_home / "nemo/actions/tembrivol-create-project-here.nemo_action", nemo_action(label, program, true)},
        // Dolphin runs service menus of the user's folder only when they are executable.
        {data_home / "kio/servicemenus/tembrivol-create-project.desktop", dolphin_service_menu(label, program), 0755},
        {data_home / "file-manager/actions/tembrivol-create-project.desktop", file_manager_action(label, program)},
    };
}

// Only the script's path depends on the label; the other files keep their names and are
// overwritten in place. With the English label the result holds the Chinese script, and a label
// that is neither of the two yields both.
std::vector<fs::path> replaced_menu_files(const std::string& label, const fs::path& data_home) {
    std::vector<fs::path> replaced;
    for (std::string_view other : {kEnglishLabel, kChineseLabel}) {
        if (other != label) replaced.push_back(nautilus_script_path(data_home, std::string(other)));
    }
    return replaced;
}

void remove_menu_files(const std::vector<fs::path>& paths) {
    for (const auto& path : paths) {
        std::error_code ec;
        // The type test is needed because is_ours_or_absent is also true for a missing file. It
        // also skips symbolic links, even when their target carries the mark. A removal that fails
        // is ignored and the loop goes on.
        if (fs::symlink_status(path, ec).type() == fs::file_type::regular && is_ours_or_absent(path)) {
            fs::remove(path, ec);
        }
    }
}

commands::TextResult<void> write_menu_files(const std::vector<MenuFile>& files) {
    for (const auto& file : files) {
        // The check runs just before each write, not for the whole list up front, so files earlier
        // in the list stay written when a later one is refused.
        if (!is_ours_or_absent(file.path)) {
            return commands::fail_text("not ours, left alone: " + karvo::text::quoted(file.path.string()));
        }
        if (auto written = services::write_whole_file(file.path, file.contents, file.mode); !written) return written;
    }
    return {};
}

}  // namespace tembrivol::file_manager
