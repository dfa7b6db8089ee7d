#include "commands/vcs/projects/project_removal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/folder_text.hpp"
#include "commands/vcs/projects/project_reader.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "karvo/paths.hpp"

namespace tembrivol::commands {
namespace {

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identity_of(const std::string& location) {
    struct stat st {};
    if (::stat(location.c_str(), &st) != 0) return std::nullopt;
    return FolderIdentity{st.st_dev, st.st_ino};
}

// Whether any other origin file registers the same folder. Files that cannot be read as origin
// files register nothing.
TextResult<bool> folder_registered_elsewhere(const std::filesystem::path& app_data_dir, std::string_view id,
                                             const FolderIdentity& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(projects_dir(app_data_dir), ec);
    if (ec) return fail_text(os_error_text(ec));
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == id) continue;
        const auto other = read_origin_file(it->path());
        if (other && identity_of(other->location) == folder) return true;
    }
    if (ec) return fail_text(os_error_text(ec));
    return false;
}

}  // namespace

TextResult<void> remove_project(const std::filesystem::path& app_data_dir, std::string_view id) {
    auto project = load_project(app_data_dir, id);
    if (!project) return fail_text(project.error());
    const std::filesystem::path origin_file = projects_dir(app_data_dir) / id;
    const std::filesystem::path metadata = karvo::paths::metadata_dir(project->location);
    KARVO_DEBUG(kProjectsLogTarget, "origin_file_path: {}", karvo::text::quoted(origin_file.native()));
    KARVO_DEBUG(kProjectsLogTarget, "delete karvo_dir_path: {}", karvo::text::quoted(metadata.native()));

    // A location that is not absolute (or holds a NUL) names no folder of its own: its ".karvo" would
    // be found relative to wherever the process runs, and could be another project's history.
    bool keep_history = !is_absolute_folder_text(project->location);
    if (keep_history) {
        KARVO_DEBUG(kProjectsLogTarget, "not an absolute folder, history left alone: {}",
                    karvo::text::quoted(project->location));
    } else if (const auto folder = identity_of(project->location)) {
        auto shared = folder_registered_elsewhere(app_data_dir, id, *folder);
        if (!shared) return fail_text(shared.error());
        keep_history = *shared;
    }

    struct stat st {};
    if (::lstat(origin_file.c_str(), &st) == 0 && ::unlink(origin_file.c_str()) != 0) {
        return fail_text(os_error_text(errno));
    }
    if (keep_history || ::lstat(metadata.c_str(), &st) != 0) return {};
    // A link named ".karvo" is removed itself, never what it points to.
    std::error_code ec;
    std::filesystem::remove_all(metadata, ec);
    if (ec) return fail_text(os_error_text(ec));
    return {};
}

}  // namespace tembrivol::commands
