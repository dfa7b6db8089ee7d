/*
 * Renames a project's folder to a new name within the same parent folder. call() reads the two
 * paths, and rename() normalises them, checks their form, checks that the folder exists and that
 * it is a known one, and only then touches the disk. A folder is known when the user picked it,
 * when it is registered as a project, or when this service renamed it earlier in the run. A
 * refusal carries a kind as well as a detail, so the page can tell the cases apart.
 */
#include "services/project_folder_service.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "commands/vcs/projects/project_reader.hpp"
#include "karvo/error.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kName = "project_folder";

// `kind` is a fixed word to tell cases apart by, `detail` a text for people. Together they read,
// for example, "project_folder: not_allowed: the new name is the old one".
struct Refusal {
    std::string kind;
    std::string detail;
};

std::string failure_text(const Refusal& refusal) {
    return std::string(kName) + ": " + refusal.kind + ": " + refusal.detail;
}

// Several system errors share a word where the page needs no finer distinction; those not listed
// become "failed".
std::string kind_of_errno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return "permission";
        case EEXIST:
        case ENOTEMPTY: return "exists";
        case EBUSY:
        case ETXTBSY: return "busy";
        case EXDEV: return "cross_device";
        case ENOENT:
        case ENOTDIR: return "not_found";
        default: return "failed";
    }
}

Refusal system_refusal(int error) { return {kind_of_errno(error), karvo::os_error_text(error)}; }

// Refuses what would not name an entry directly inside the parent. The root, for one, has an empty
// last name.
bool is_plain_name(const fs::path& name) {
    const std::string text = name.native();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

// Renames without ever replacing what is there: the check and the rename are one step where the
// file system allows it.
std::optional<Refusal> rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return std::nullopt;
    // EINVAL and ENOSYS mean that the file system or the kernel does not know the no-replace flag,
    // so the steps below stand in for it. Any other error is the real outcome.
    if (errno != EINVAL && errno != ENOSYS) return system_refusal(errno);
    struct stat st {};
    // rename() by itself would replace an empty folder, hence the check. lstat() also sees a link
    // whose target is gone.
    if (::lstat(to.c_str(), &st) == 0) return system_refusal(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return std::nullopt;
    return system_refusal(errno);
}

class ProjectFolderService final : public shell::PluginService {
public:
    ProjectFolderService(FileScope& scope, RegisteredLocations registered)
        : scope_(scope), registered_(std::move(registered)) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        if (call.operation != "rename_project_dir") {
            return responder->fail(unknown_operation_text(kName, call.operation));
        }
        const auto from = text_argument(call.arguments, "from");
        const auto to = text_argument(call.arguments, "to");
        // The helper puts quotes around the whole key, so the inner quotes make the text read: the
        // argument "from" and "to" must be texts.
        if (!from || !to) return responder->fail(bad_argument_text(kName, "from\" and \"to", "texts"));
        if (const auto refused = rename(*from, *to)) return responder->fail(failure_text(*refused));
        responder->succeed(nullptr);
    }

private:
    // Goes from the cheapest source to the dearest: the scope, the folders renamed in this run,
    // then the registered locations.
    bool is_project_folder(const fs::path& folder) const {
        if (scope_.is_picked(folder)) return true;
        const fs::path resolved = resolve_links(folder);
        {
            // Covers only the lookup and is released before registered_() is called, so that call
            // does not hold up other users of the list.
            std::lock_guard lock(mutex_);
            if (std::ranges::find(renamed_, resolved) != renamed_.end()) return true;
        }
        // Asked anew for each check, so a project registered since the last call counts. Both
        // sides are resolved, so a location reached through a link still matches.
        for (const auto& location : registered_()) {
            if (resolve_links(location) == resolved) return true;
        }
        return false;
    }

    std::optional<Refusal> rename(const std::string& from_text, const std::string& to_text) {
        const fs::path from = fs::path(from_text).lexically_normal();
        const fs::path to = fs::path(to_text).lexically_normal();
        // "a/b/" normalises to "a/b/" with an empty last name; the folder is "a/b".
        const fs::path source = from.has_filename() ? from : from.parent_path();
        const fs::path target = to.has_filename() ? to : to.parent_path();
        if (!source.is_absolute() || !target.is_absolute()) return Refusal{"not_allowed", "the paths must be absolute"};
        // Compared after normalising, so "/w/a" to "/w/x/../b" is a rename within "/w" and passes,
        // while "/w/a" to "/v/a" would be a move and is refused.
        if (source.parent_path() != target.parent_path() || !is_plain_name(source.filename()) ||
            !is_plain_name(target.filename())) {
            return Refusal{"not_allowed", "the new name must be a sibling of " + source.string()};
        }
        if (source == target) return Refusal{"not_allowed", "the new name is the old one"};
        std::error_code ec;
        // The status is that of the entry itself, so a link to a folder is refused. This relies on
        // `source` having no "/" at its end, which would make the system follow the link.
        if (!fs::is_directory(fs::symlink_status(source, ec))) {
            return Refusal{"not_found", "no folder " + source.string()};
        }
        if (!is_project_folder(source)) {
            return Refusal{"not_allowed", source.string() + " is neither a project nor a chosen folder"};
        }
        if (auto refused = rename_without_replacing(source, target)) return refused;
        // The scope knows the folder by its old path; the new one must be added or the page loses
        // access to it.
        if (scope_.is_picked(source)) scope_.add_picked(target);
        // Until it is registered under its new name, the folder may still be renamed back.
        std::lock_guard lock(mutex_);
        renamed_.push_back(resolve_links(target));
        return std::nullopt;
    }

    FileScope& scope_;
    RegisteredLocations registered_;
    // Guards renamed_; mutable because the const is_project_folder() locks it too.
    mutable std::mutex mutex_;
    // Resolved paths, kept in memory for this run only.
    std::vector<fs::path> renamed_;
};

}  // namespace

// The returned function owns its copy of the folder path and reads the project list at each call.
RegisteredLocations registered_locations_in(std::filesystem::path app_data_dir) {
    return [app_data_dir = std::move(app_data_dir)] {
        std::vector<std::string> locations;
        // A list that cannot be read gives no locations, so no folder counts as registered then.
        if (auto projects = commands::list_projects(app_data_dir)) {
            for (const auto& project : *projects) locations.push_back(project.location);
        }
        return locations;
    };
}

std::shared_ptr<shell::PluginService> make_project_folder_service(FileScope& scope, RegisteredLocations registered) {
    return std::make_shared<ProjectFolderService>(scope, std::move(registered));
}

}  // namespace tembrivol::services
