/*
 * Builds the contents of the menu entry and its icons in memory, then brings the files on disk in
 * line with them. application_entry_files only computes paths and contents and touches no disk;
 * install_files compares and writes. The identifier ties the parts together: it names the files,
 * is the icon name inside the entry, and is the window class.
 */
#include "services/application_entry.hpp"

#include <glib.h>

#include <fstream>
#include <sstream>

#include "commands/app_identity.hpp"
#include "services/desktop_entry.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;

std::string desktop_entry(const fs::path& program) {
    const std::string identifier(kIdentifier);
    g_autoptr(GKeyFile) keys = g_key_file_new();
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(keys, group, "Type", "Application");
    g_key_file_set_string(keys, group, "Name", std::string(kProductName).c_str());
    g_key_file_set_string(keys, group, "Comment", "Version history of whole project folders");
    // Quoting happens in two layers: exec_word puts a path such as /opt/My App/tool in double
    // quotes, and the key file then escapes the value for storage.
    g_key_file_set_string(keys, group, "Exec", exec_word(program.string()).c_str());
    g_key_file_set_string(keys, group, "Icon", identifier.c_str());
    g_key_file_set_boolean(keys, group, "Terminal", FALSE);
    g_key_file_set_string(keys, group, "Categories", "Utility;Office;");
    // The windows' class, so that the desktop puts them under this entry.
    g_key_file_set_string(keys, group, "StartupWMClass", identifier.c_str());
    gsize length = 0;
    g_autofree gchar* data = g_key_file_to_data(keys, &length, nullptr);
    return std::string(data, length);
}

// A file that is missing or cannot be opened counts as different, so install_files tries to write
// it. Binary mode keeps the comparison byte for byte.
bool holds(const fs::path& path, const std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str() == contents;
}

}  // namespace

std::vector<InstalledFile> application_entry_files(const fs::path& program, const fs::path& data_home,
                                                   const ApplicationIcons& icons) {
    const std::string identifier(kIdentifier);
    const fs::path theme = data_home / "icons" / "hicolor";
    // The entry comes last, so that the icons it refers to are in place before install_files
    // writes it.
    return {
        {theme / "32x32" / "apps" / (identifier + ".png"), icons.png_32},
        {theme / "scalable" / "apps" / (identifier + ".svg"), icons.svg},
        {data_home / "applications" / (identifier + ".desktop"), desktop_entry(program)},
    };
}

commands::TextResult<void> install_files(const std::vector<InstalledFile>& files) {
    for (const auto& file : files) {
        if (holds(file.path, file.contents)) continue;
        // Stops at the first failure; files written before it stay.
        if (auto written = write_whole_file(file.path, file.contents); !written) return written;
    }
    return {};
}

}  // namespace tembrivol::services
