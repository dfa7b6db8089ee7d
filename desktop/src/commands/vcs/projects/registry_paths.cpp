/*
 * Maps a registered folder's text to its project id, and ids to paths under the application data
 * folder; ids are checked before they become part of a path.
 */
#include "commands/vcs/projects/registry_paths.hpp"

#include "base/text.hpp"
#include "commands/app_dirs.hpp"
#include "karvo/digest.hpp"

namespace tembrivol::commands {

std::string project_id(std::string_view location) { return karvo::blake3_hex(location); }

bool is_plain_file_name(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; a view built from the bare literal
    // would end before it.
    if (id.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    const bool drive_prefix =
        id.size() >= 2 && id[1] == ':' && ((id[0] >= 'A' && id[0] <= 'Z') || (id[0] >= 'a' && id[0] <= 'z'));
    return !drive_prefix;
}

std::filesystem::path projects_dir(const std::filesystem::path& app_data_dir) {
    return app_data_dir / kProjectsDirName;
}

std::optional<std::filesystem::path> origin_file_path(const std::filesystem::path& app_data_dir, std::string_view id) {
    // Checked before joining, since an id such as "../x" would lead out of the projects folder.
    if (!is_plain_file_name(id)) return std::nullopt;
    return projects_dir(app_data_dir) / id;
}

TextResult<std::string> projects_covers_dir(const std::filesystem::path& app_data_dir) {
    std::string folder = (app_data_dir / kProjectsCoversDirName).native();
    if (!karvo::text::is_valid_utf8(folder)) return fail_text("projects_covers_dir path is not valid");
    return folder;
}

}  // namespace tembrivol::commands
