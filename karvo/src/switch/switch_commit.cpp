#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/lock.hpp"
#include "karvo/logging.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "karvo/switch.hpp"
#include "karvo/text.hpp"
#include "object/damaged_object.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::commit";

enum class KindNow { Missing, RegularFile, Folder, Other };

KindNow kind_now(const TreePath& path, bool follow_links) {
    struct ::stat st{};
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return KindNow::Missing;
    if (S_ISREG(st.st_mode)) return KindNow::RegularFile;
    if (S_ISDIR(st.st_mode)) return KindNow::Folder;
    return KindNow::Other;
}

std::string os_error_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

// Removes a folder with everything in it, or a file; a failure is logged and the switch goes on.
void remove_path(const TreePath& path) {
    std::error_code ec;
    if (kind_now(path, false) == KindNow::Folder) {
        std::filesystem::remove_all(path, ec);
    } else if (::unlink(path.c_str()) != 0) {
        ec = std::error_code(errno, std::system_category());
    }
    if (ec) KARVO_WARN(kTarget, "remove {} failed, err: {}", text::lossy_utf8(path), os_error_text(ec));
}

Status create_folder(const TreePath& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return fail_io(ec);
    return {};
}

struct Plan {
    std::vector<TreePath> removals;      // parents before their contents
    std::vector<TreePath> new_folders;
    std::vector<TreePath> new_files;
    std::vector<TreePath> rewrites;
};

Plan make_plan(const StatusMap& status) {
    Plan plan;
    for (const auto& [path, state] : status) {
        switch (state) {
            case DiffStatus::Deleted: plan.removals.push_back(path); break;
            case DiffStatus::Added: plan.new_files.push_back(path); break;
            case DiffStatus::Modified: plan.rewrites.push_back(path); break;
            case DiffStatus::Unchanged: break;
        }
    }
    std::sort(plan.removals.begin(), plan.removals.end(), tree_path_less);
    return plan;
}

// Removes what the target lacks. A path inside a folder removed earlier in this loop is already
// gone with it and needs nothing more. A path that the target has as a folder (a file replaced by
// a folder) is created again once the file is gone.
void remove_what_the_target_lacks(const Plan& plan, const TreeMap& target) {
    std::optional<TreePath> removed_folder;
    for (const TreePath& path : plan.removals) {
        if (removed_folder && path.size() > removed_folder->size() && path.starts_with(*removed_folder) &&
            path[removed_folder->size()] == '/' && kind_now(path, false) == KindNow::Missing) {
            continue;
        }
        const bool was_folder = kind_now(path, false) == KindNow::Folder;
        remove_path(path);
        if (was_folder) removed_folder = path;
        if (target.children.contains(path)) {
            if (auto s = create_folder(path); !s) KARVO_WARN(kTarget, "create {} failed", text::lossy_utf8(path));
        }
    }
}

// Writes the given files from the target's blobs in parallel. Returns the first failure in the
// list's order.
std::vector<std::optional<KarvoError>> write_files(const std::vector<TreePath>& files, const TreeMap& target,
                                                   const std::filesystem::path& objects, bool make_parents) {
    std::vector<std::optional<KarvoError>> errors(files.size());
    oneapi::tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
        const TreePath& path = files[i];
        const auto blob = target.blobs.find(path);
        if (blob == target.blobs.end()) {
            errors[i] = KarvoError(ErrorCase::ObjectHashIsNone);
            return;
        }
        if (make_parents) {
            // A folder the target does not have stands where its file goes: it is replaced.
            if (kind_now(path, false) == KindNow::Folder) {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
            const auto slash = path.rfind('/');
            if (slash != TreePath::npos) {
                if (auto s = create_folder(path.substr(0, slash)); !s) {
                    errors[i] = std::move(s.error());
                    return;
                }
            }
        }
        if (auto s = write_to_workdir(blob->second, objects, path); !s) errors[i] = std::move(s.error());
    });
    return errors;
}

Status apply_plan(const Repository& repo, const Plan& plan, const TreeMap& target) {
    remove_what_the_target_lacks(plan, target);

    std::vector<TreePath> new_files;
    for (const TreePath& path : plan.new_files) {
        if (target.children.contains(path) || target.trees.contains(path)) {
            if (auto s = create_folder(path); !s) return s;
        } else if (target.blobs.contains(path)) {
            new_files.push_back(path);
        } else {
            return fail(ErrorCase::ObjectHashIsNone);
        }
    }
    const auto objects = paths::objects_dir(repo);
    // Creating what the target adds is all or nothing: the first failure ends the switch.
    for (auto& error : write_files(new_files, target, objects, true)) {
        if (error) return std::unexpected(std::move(*error));
    }

    std::vector<TreePath> rewrites;
    for (const TreePath& path : plan.rewrites) {
        if (kind_now(path, true) != KindNow::RegularFile) continue;
        if (!target.blobs.contains(path)) return fail(ErrorCase::ObjectHashIsNone);
        rewrites.push_back(path);
    }
    // Rewriting what the work directory has is best effort, except that a damaged stored blob fails
    // the switch: the folder cannot match the target, and answering success would hide it.
    const auto errors = write_files(rewrites, target, objects, false);
    std::optional<KarvoError> damaged;
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
        if (!errors[i]) continue;
        KARVO_WARN(kTarget, "write {} failed, err: {}", text::lossy_utf8(rewrites[i]), errors[i]->display());
        if (!damaged && detail::is_damaged_object(*errors[i])) damaged = *errors[i];
    }
    if (damaged) return std::unexpected(std::move(*damaged));
    return {};
}

}  // namespace

Status switch_commit(const Repository& repo, const std::string& commit_hash) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "switch_commit", {{"commit_hash", text::quoted(commit_hash)}});
    auto lock = acquire_lock(lock_path(repo, kSwitchLock));
    if (!lock) {
        KARVO_WARN(kTarget, "Failed to acquire lock, skip switching, err: {}", lock.error().display());
        return {};
    }
    auto scan = scan_workdir(repo);
    if (!scan) return std::unexpected(std::move(scan.error()));
    auto target = read_commit_tree(repo, commit_hash);
    if (!target) return std::unexpected(std::move(target.error()));
    const StatusMap status = filter_ignored(repo, diff_tree_maps(*target, *scan));

    if (auto s = apply_plan(repo, make_plan(status), *target); !s) return s;
    if (auto s = write_active_commit(repo, commit_hash); !s) return s;
    if (auto index = rebuild_index(repo, *target); !index) return std::unexpected(std::move(index.error()));
    return {};
}

}  // namespace karvo
