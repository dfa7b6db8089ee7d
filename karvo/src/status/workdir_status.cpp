#include <sys/stat.h>

#include <absl/container/flat_hash_map.h>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/lock.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "karvo/status.hpp"
#include "status/change_walk.hpp"
#include "status/status_format.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::commit";

enum class KindNow { Missing, RegularFile, Folder, Other };

// What the path is on disk at the moment of the question, links followed.
KindNow kind_now(const TreePath& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return KindNow::Missing;
    if (S_ISREG(st.st_mode)) return KindNow::RegularFile;
    if (S_ISDIR(st.st_mode)) return KindNow::Folder;
    return KindNow::Other;
}

// The last component as text; a name that is not UTF-8 counts as the empty text.
std::string_view last_name(const TreePath& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    return text::is_valid_utf8(name) ? name : std::string_view();
}
}  // namespace

namespace {
// The active commit and its commit object, looked up once per status.
struct ActiveCommit {
    Result<std::string> id = fail(ErrorCase::Unknown);
    std::optional<Result<Commit>> commit;  // looked up when there is an id
};

ActiveCommit look_up_active_commit(const Repository& repo) {
    ActiveCommit active{get_active_commit(repo), std::nullopt};
    if (active.id) active.commit = get_commit(repo, *active.id);
    return active;
}

// The scan compared with the active commit's tree by `compare` (diff_tree_maps or its changes only).
// The active commit is looked up while the pool lists the folders, unless `known` already holds it.
template <typename Compare>
Result<WorkdirStatus> scan_and_compare(const Repository& repo, Compare compare,
                                       std::optional<ActiveCommit> known = std::nullopt) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "workdir_status", {});
    KARVO_TRACE(kTarget, "start workdir_status");
    ActiveCommit active;
    std::optional<Result<TreeMap>> committed;
    auto scan = scan_workdir(repo, [&] {
        active = known ? std::move(*known) : look_up_active_commit(repo);
        if (!active.id) return;
        if (!*active.commit) {
            committed = std::unexpected(std::move(active.commit->error()));
            return;
        }
        TreeMap tree;
        auto read = read_tree(paths::objects_dir(repo), repo.workdir, (*active.commit)->tree, tree.children, tree.trees,
                              tree.blobs);
        committed = read ? Result<TreeMap>(std::move(tree)) : std::unexpected(std::move(read.error()));
    });
    if (!scan) return pass_error(scan);

    StatusMap status;
    if (active.id) {
        if (!*committed) return std::unexpected(std::move(committed->error()));
        status = compare(*scan, **committed);
    } else {
        KARVO_INFO(kTarget, "no active commit, return all files as added");
        const TreePath root = repo.workdir.string();
        status.reserve(scan->blobs.size() + scan->trees.size());
        for (const auto& [path, record] : scan->blobs) status.emplace(path, DiffStatus::Added);
        for (const auto& [path, record] : scan->trees) {
            if (path != root) status.emplace(path, DiffStatus::Added);
        }
    }
    status = filter_ignored(repo, std::move(status));
    KARVO_TRACE(kTarget, "end workdir_status");
    return WorkdirStatus{std::move(status), std::move(*scan), std::nullopt};
}

// Whether the scan's own debug and trace lines would be written: the clean-tree check writes none
// of them, so then the scan runs.
bool scan_lines_shown() {
    return log::enabled(log::Level::Debug, "karvo::karvo_lib::index") ||
           log::enabled(log::Level::Debug, "karvo::karvo_lib::object");
}

// workdir_changes by one walk of the folders beside the active commit's stored trees, when it can
// answer alone; otherwise (or while the scan's own lines are to be seen) by the scan and the full
// comparison. `with_map` also makes the scan's map, which a commit needs and a status check does not.
Result<WorkdirStatus> changes_by_walk(const Repository& repo, bool with_map) {
    if (scan_lines_shown()) return scan_and_compare(repo, diff_tree_map_changes);
    ActiveCommit active;
    {
        KARVO_SPAN(span, "karvo::karvo_lib::commit", "workdir_status", {});
        active = look_up_active_commit(repo);
        if (active.id && *active.commit) {
            if (auto walked = walk_changes(repo, (*active.commit)->tree, with_map)) {
                KARVO_TRACE(kTarget, "start workdir_status");
                StatusMap status = filter_ignored(repo, std::move(walked->changes), walked->rule_files);
                absl::erase_if(status, [](const auto& entry) { return entry.second == DiffStatus::Unchanged; });
                KARVO_TRACE(kTarget, "end workdir_status");
                return WorkdirStatus{std::move(status), std::move(walked->workdir), std::move(walked->rule_files)};
            }
        }
    }
    return scan_and_compare(repo, diff_tree_map_changes, std::move(active));
}
}  // namespace

Result<WorkdirStatus> workdir_status(const Repository& repo) { return scan_and_compare(repo, diff_tree_maps); }

Result<WorkdirStatus> workdir_changes(const Repository& repo) { return changes_by_walk(repo, true); }

namespace {
// The two rules for one entry, given what its path is now, asked once by whoever applies both.
// Whether an entry that is not Unchanged makes the folder worth a commit:
bool counts_as_change(DiffStatus state, KindNow now) {
    return now == KindNow::RegularFile || state == DiffStatus::Deleted ||
           (state == DiffStatus::Added && now == KindNow::Folder);
}
// Whether the entry is shown to the user:
bool is_shown(const TreePath& path, DiffStatus state, KindNow now) {
    if (now == KindNow::RegularFile) return state != DiffStatus::Unchanged;
    return state == DiffStatus::Deleted && last_name(path).find('.') != std::string_view::npos;
}
}  // namespace

bool changed_file_filter(const TreePath& path, DiffStatus status) { return is_shown(path, status, kind_now(path)); }

Changes has_changes(const StatusMap& status) {
    Changes changes;
    for (const auto& [path, state] : status) {
        if (state == DiffStatus::Unchanged) continue;  // neither changes the flag nor is shown
        const KindNow now = kind_now(path);
        if (counts_as_change(state, now)) changes.changed = true;
        if (is_shown(path, state, now)) changes.shown.emplace(path, state);
    }
    return changes;
}

Result<Changes> need_commit(const Repository& repo) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "need_commit", {});
    KARVO_TRACE(kTarget, "start need_commit");
    if (lock_exists(lock_path(repo, kSwitchLock))) {
        KARVO_WARN(kTarget, "Switching commit...");
        return Changes{};
    }
    // The debug line shows every path, Unchanged ones too; without it the changes are enough, and
    // they need no map of the work directory.
    const bool every_path_shown = log::enabled(log::Level::Debug, kTarget);
    auto status = every_path_shown ? workdir_status(repo) : changes_by_walk(repo, false);
    if (!status) return pass_error(status);
    KARVO_DEBUG(kTarget, "workdir_status: {}", status_map_diagnostic(status->status));
    Changes changes = has_changes(status->status);
    KARVO_DEBUG(kTarget, "need_commit: {}", changes.changed ? "true" : "false");
    KARVO_TRACE(kTarget, "end need_commit");
    return changes;
}

bool any_change(const StatusMap& status) {
    for (const auto& [path, state] : status) {
        if (state == DiffStatus::Unchanged) continue;
        // A deletion needs no look at the disk.
        if (counts_as_change(state, state == DiffStatus::Deleted ? KindNow::Missing : kind_now(path))) return true;
    }
    return false;
}

std::vector<TreePath> collect_changed_files(const StatusMap& status, const TreeMap& workdir) {
    std::vector<TreePath> paths;
    for (const auto& [path, state] : status) {
        if ((state == DiffStatus::Added || state == DiffStatus::Modified) && workdir.blobs.contains(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

}  // namespace karvo
