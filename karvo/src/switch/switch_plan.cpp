#include "switch/switch_plan.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "karvo/diff.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "utils/path_text.hpp"

namespace karvo::switching {
namespace {

// The folder holding a full path, or nothing for the work directory itself.
std::optional<std::string_view> parent_of(std::string_view path, std::string_view workdir) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() <= workdir.size()) return std::nullopt;
    return path.substr(0, slash);
}

// Whether a path below the work directory passes through a name that only metadata may carry.
bool in_metadata_folder(std::string_view path, std::string_view workdir) {
    auto below = path_text::strip_prefix(path, workdir);
    if (!below) return false;
    std::string_view rest = *below;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        if (paths::is_metadata_name(rest.substr(0, slash))) return true;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return false;
}

// Ignore decisions for a path and its folders, each folder decided once.
class IgnoredOnTheWay {
public:
    IgnoredOnTheWay(const Repository& repo, const IgnoreRules& rules) : repo_(repo), rules_(rules) {}

    bool itself(std::string_view path) { return decide(path); }

    // The path or a folder it lies in is ignored.
    bool on_the_way(std::string_view path) {
        const std::string_view workdir = repo_.workdir.native();
        for (std::optional<std::string_view> at = path; at; at = parent_of(*at, workdir)) {
            if (decide(*at)) return true;
        }
        return false;
    }

private:
    bool decide(std::string_view path) {
        TreePath key(path);
        const auto known = decided_.find(key);
        if (known != decided_.end()) return known->second;
        const bool ignored = is_ignored(repo_, path, rules_);
        decided_.emplace(std::move(key), ignored);
        return ignored;
    }

    const Repository& repo_;
    const IgnoreRules& rules_;
    PathMap<bool> decided_;
};

bool is_target_folder(const TreeMap& target, const TreePath& path) { return target.trees.contains(path); }

Status refuse(std::string_view path) { return fail(ErrorCase::InsufficientPermissions, std::string(path)); }

// Immutable or append-only: neither the file nor, for a folder, its entries can be changed, not even
// by the owner. A file system without these flags answers that it has none.
bool is_frozen(std::string_view path) {
    const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    int flags = 0;
    const bool frozen = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return frozen;
}

// What stands at a path now (links not followed), and whether it is frozen.
struct Standing {
    bool exists = false;
    mode_t mode = 0;
    bool frozen = false;
};

// One statx where the file system reports the two flags with the type (ext4 does), sparing an open
// and an ioctl per path; elsewhere the flags are asked of the open file.
Standing look_at(const std::string& path) {
    struct ::statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE, &st) != 0) return {};
    Standing now{true, st.stx_mode, false};
    if (S_ISLNK(now.mode)) return now;
    constexpr std::uint64_t kFlags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if ((st.stx_attributes_mask & kFlags) == kFlags)
        now.frozen = (st.stx_attributes & kFlags) != 0;
    else
        now.frozen = is_frozen(path);
    return now;
}

// The checks of one plan, each folder looked at once.
class PlanChecker {
public:
    PlanChecker(const Repository& repo, const SwitchPlan& plan) : workdir_(repo.workdir.native()) {
        for (const auto& path : plan.removals) removed_.insert(path);
    }

    // `path` will be replaced or removed (it may also be missing now); `now` is what stands there.
    Status check_replaceable(const TreePath& path, const Standing& now) {
        if (now.exists && (S_ISLNK(now.mode) || now.frozen)) return refuse(path);
        return check_folders_above(path);
    }
    Status check_replaceable(const TreePath& path) { return check_replaceable(path, look_at(path)); }

    // `path` will be a folder of the target: a folder there now, or one made after the removals.
    Status check_folder(const TreePath& path) {
        struct ::stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !removed_.contains(path)) return refuse(path);
        return check_folders_above(path);
    }

private:
    // Every folder from the work directory down to the path's parent must be a real folder (or be
    // made by the switch), and the nearest existing one must accept new and removed entries.
    Status check_folders_above(const TreePath& path) {
        const auto parent = parent_of(path, workdir_);
        if (!parent) return {};
        const auto known = folders_.find(TreePath(*parent));
        if (known != folders_.end()) {
            if (!known->second) return refuse(path);
            return {};
        }
        auto verdict = check_folder_chain(*parent);
        folders_.emplace(TreePath(*parent), verdict.has_value());
        if (!verdict) return refuse(path);
        return {};
    }

    Status check_folder_chain(std::string_view folder) {
        const std::string path(folder);
        const Standing now = look_at(path);
        if (!now.exists) {
            // Not there yet: it is made by the switch, inside its own parent.
            if (path_text::equal(folder, workdir_)) return refuse(folder);
            return check_folders_above(TreePath(folder));
        }
        // The work directory itself may be reached through a link; nothing below it may.
        const bool top = path_text::equal(folder, workdir_);
        if (!top && S_ISLNK(now.mode)) return refuse(folder);
        if (!top && !S_ISDIR(now.mode) && !removed_.contains(TreePath(folder))) return refuse(folder);
        if (S_ISDIR(now.mode) || top) {
            if (::access(path.c_str(), W_OK | X_OK) != 0) return refuse(folder);
            if (now.frozen) return refuse(folder);
        }
        if (top) return {};
        return check_folders_above(TreePath(folder));
    }

    std::string_view workdir_;
    PathSet removed_;
    PathMap<bool> folders_;  // folder -> whether changes inside it are possible
};

// Whether the folder holds, at any depth, something that no scan records and so no switch removes:
// a link, a pipe, a socket or a device. Such a folder can never be emptied for a file of the target.
// A subfolder that cannot be listed counts, since its entries cannot be removed either.
bool holds_unrecorded_entries(const std::string& folder) {
    std::error_code error;
    auto it = std::filesystem::recursive_directory_iterator(folder, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto kind = it->symlink_status(error).type();
        if (error) return true;
        if (kind != std::filesystem::file_type::regular && kind != std::filesystem::file_type::directory) return true;
    }
    return static_cast<bool>(error);
}

// The blob a file of the target is written from is in the store.
Status check_stored(const ObjectRecord& record, const std::filesystem::path& objects) {
    if (!record.hash) return fail(ErrorCase::ObjectHashIsNone);
    auto object = object_path(objects, *record.hash);
    if (!object) return pass_error(object);
    struct ::stat st {};
    if (::stat(object->c_str(), &st) != 0) return fail_io(errno);
    return {};
}

}  // namespace

SwitchPlan make_plan(const Repository& repo, const TreeMap& target, const TreeMap& scan, const IgnoreRules& rules) {
    const std::string_view workdir = repo.workdir.native();
    IgnoredOnTheWay ignored(repo, rules);
    SwitchPlan plan;
    // Paths alike on both sides, and folders on both, need nothing from the switch.
    for (const auto& [path, status] : diff_tree_map_changes(target, scan)) {
        if (path_text::equal(path, workdir)) continue;
        switch (status) {
            case DiffStatus::Deleted:
                if (in_metadata_folder(path, workdir) || ignored.on_the_way(path)) {
                    for (auto folder = parent_of(path, workdir); folder; folder = parent_of(*folder, workdir)) {
                        if (!plan.kept_folders.insert(TreePath(*folder)).second) break;
                    }
                    break;
                }
                plan.removals.push_back(path);
                // A file of the work directory where the target has a folder.
                if (is_target_folder(target, path)) plan.new_folders.push_back(path);
                break;
            case DiffStatus::Added:
            case DiffStatus::Modified:
                if (ignored.itself(path)) break;
                if (in_metadata_folder(path, workdir)) {
                    if (target.blobs.contains(path)) plan.never_written.push_back(path);
                    break;
                }
                if (is_target_folder(target, path)) {
                    if (status == DiffStatus::Added) plan.new_folders.push_back(path);
                } else {
                    plan.writes.push_back(path);
                }
                break;
            case DiffStatus::Unchanged: break;
        }
    }
    std::sort(plan.removals.begin(), plan.removals.end(),
              [](const TreePath& a, const TreePath& b) { return tree_path_less(b, a); });
    std::sort(plan.new_folders.begin(), plan.new_folders.end(), tree_path_less);
    std::sort(plan.writes.begin(), plan.writes.end(), tree_path_less);
    return plan;
}

Status check_plan(const Repository& repo, const SwitchPlan& plan, const TreeMap& target) {
    PlanChecker checker(repo, plan);
    for (const auto& path : plan.removals) {
        if (auto checked = checker.check_replaceable(path); !checked) return checked;
    }
    for (const auto& path : plan.new_folders) {
        if (auto checked = checker.check_folder(path); !checked) return checked;
    }
    // What each file's own checks need is looked up for all of them at once (the file system calls
    // dominate); the verdicts are then taken in the plan's order, so the failure reported is the
    // first one, as in a walk in order.
    const auto objects = paths::objects_dir(repo);
    std::vector<Standing> standing(plan.writes.size());
    std::vector<Status> stored(plan.writes.size());
    oneapi::tbb::parallel_for(std::size_t{0}, plan.writes.size(), [&](std::size_t i) {
        standing[i] = look_at(plan.writes[i]);
        stored[i] = check_stored(target.blobs.at(plan.writes[i]), objects);
    });
    for (std::size_t i = 0; i < plan.writes.size(); ++i) {
        const TreePath& path = plan.writes[i];
        // A folder where the target has a file goes only once emptied.
        if (plan.kept_folders.contains(path)) return refuse(path);
        if (standing[i].exists && S_ISDIR(standing[i].mode) && holds_unrecorded_entries(path)) return refuse(path);
        if (auto checked = checker.check_replaceable(path, standing[i]); !checked) return checked;
        if (!stored[i]) return stored[i];
    }
    return {};
}

}  // namespace karvo::switching
