#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/commit.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/lock.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/status.hpp"
#include "object/object_write_back.hpp"
#include "object/read_buffer.hpp"
#include "status/status_format.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::commit";

bool exists_no_follow(const std::filesystem::path& path) {
    struct ::stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool opens_for_reading(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// "leaf-" and the current Unix second. A name that is taken already gets "-2", "-3"... so that a
// new line of history never overwrites the reference of another one made in the same second.
std::string new_leaf_name(const Repository& repo) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = "leaf-" + std::to_string(seconds);
    const auto heads = paths::local_heads_dir(repo);
    std::string name = base;
    for (int i = 2; exists_no_follow(heads / name); ++i) name = base + "-" + std::to_string(i);
    return name;
}

// Records the hashed ids in the scan and the metadata each file had while it was read. A changed
// file that could not be stored fails the commit before anything but object files is written
// (`InsufficientPermissions` with its path when it cannot be opened, else the store's error, a
// full disk for one), unless it vanished since the scan: then it is simply not part of this commit. A file that kept
// changing while it was read, or was missing when opened and is back, fails it as a folder that is
// still being changed.
Status apply_hashes(TreeMap& scan, const std::vector<TreePath>& changed,
                    const std::vector<Result<HashedFile>>& hashed) {
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const TreePath& path = changed[i];
        if (hashed[i]) {
            if (auto record = scan.blobs.find(path); record != scan.blobs.end()) {
                record->second.hash = id_to_hex(hashed[i]->id);
                record->second.stamp = hashed[i]->stamp;
            }
            continue;
        }
        if (detail::is_changed_while_read(hashed[i].error())) {
            KARVO_ERROR(kTarget, "{} kept changing while it was read", text::quoted(path));
            return fail(ErrorCase::WorkdirIsDirty);
        }
        if (exists_no_follow(path)) {
            // Missing when it was opened and there again now: saved by removing and writing anew,
            // or put back by a switch, while the commit ran. Its bytes belong to no one moment.
            if (is_missing_path(hashed[i].error())) {
                KARVO_ERROR(kTarget, "{} was replaced while it was read", text::quoted(path));
                return fail(ErrorCase::WorkdirIsDirty);
            }
            // A file that opens was read; what failed was storing it, and that is what to say.
            if (opens_for_reading(path)) return fail(hashed[i].error());
            return fail(ErrorCase::InsufficientPermissions, path);
        }
        scan.blobs.erase(path);
        const auto slash = path.rfind('/');
        if (slash != std::string::npos) {
            if (auto parent = scan.children.find(path.substr(0, slash)); parent != scan.children.end()) {
                parent->second.erase(path);
            }
        }
    }
    return {};
}
}  // namespace

Result<std::string> commit(const Repository& repo, const std::string& message, const std::string& author) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "commit",
               {{"message", text::quoted(message)}, {"author", text::quoted(author)}});
    // Refused before anything is stored: the commit text could not hold it, and blobs and trees
    // written for a commit that can never be made would only be left for garbage collection.
    if (author.find('\n') != std::string::npos) {
        KARVO_ERROR(kTarget, "author text holds a line feed: {}", text::quoted(author));
        return fail(ErrorCase::InvalidCommitObject);
    }
    auto lock = acquire_lock(lock_path(repo, kCommitLock));
    if (!lock) return pass_error(lock);

    auto status = workdir_changes(repo);
    if (!status) return pass_error(status);
    if (!any_change(status->status)) {
        KARVO_INFO(kTarget, "workdir is clean, no need to commit");
        return fail(ErrorCase::WorkdirIsClean);
    }
    const auto objects = paths::objects_dir(repo);
    TreeMap& scan = status->workdir;
    {
        // A first commit lists every file of the folder. The lists and the status die with this
        // block, before the trees and the index are built: a long-lived process should not hold
        // every path several times at its peak.
        const std::vector<TreePath> changed = collect_changed_files(status->status, scan);
        StatusMap().swap(status->status);
        KARVO_DEBUG(kTarget, "{} blobs to add", changed.size());

        const auto hashed = hash_files(changed, kBlob, true, objects);
        KARVO_TRACE(kTarget, "blobs hashed");

        KARVO_TRACE(kTarget, "updating blobs hash in workdir_map");
        if (auto s = apply_hashes(scan, changed, hashed); !s) return pass_error(s);
        KARVO_TRACE(kTarget, "blobs hash updated");
    }
    // The disk takes the blobs while the trees and the index are made, so that the flush before the
    // references finds little left to wait for (a commit of 2,000 small files waited 60 ms there).
    // Left on any early return, it is waited for there.
    auto blobs_written = detail::write_back_in_background(objects);

    KARVO_TRACE(kTarget, "recalculating all trees hash");
    if (auto s = write_changed_trees(scan, objects); !s) return pass_error(s);
    KARVO_TRACE(kTarget, "trees hash recalculated");

    const auto root = scan.trees.find(repo.workdir.string());
    if (root == scan.trees.end()) return fail(ErrorCase::RootTreeNotFoundInTreeMap);
    if (!root->second.hash) return fail(ErrorCase::ObjectHashIsNone);
    KARVO_DEBUG(kTarget, "root tree hash: {}", *root->second.hash);

    // Read once: it is the new commit's parent and also decides below whether the head reference
    // may move. Read a second time, a switch (which takes another lock) finishing in between could
    // make the head look attached, and moving it would leave the commit it pointed at unreachable.
    const Result<std::string> active = get_active_commit(repo);
    std::vector<std::string> parents;
    if (active) {
        // A switch that read its target before a deletion (in another process) removed it can
        // still write it as active after the status check above; a commit on it would name a parent
        // that is gone, and the whole history would stop loading. Deletions wait for this lock, so
        // a parent found now stays until the commit is written.
        if (auto parent = read_commit_object(objects, *active); !parent) {
            KARVO_ERROR(kTarget, "the active commit is no longer stored: {}", text::quoted(*active));
            return pass_error(parent);
        }
        parents.push_back(*active);
    }
    KARVO_DEBUG(kTarget, "parents: {}", id_list_diagnostic(parents));

    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    auto written = Commit::hash_object(*root->second.hash, parents, CommitTime(now.time_since_epoch()), author, message,
                                       objects, true);
    if (!written) return pass_error(written);
    KARVO_DEBUG(kTarget, "new commit hashed: {}", written->hash);

    std::string head_name;
    const Result<std::string> head_commit = get_head_commit(repo);
    const bool head_detached = !(head_commit && active && *head_commit == *active);
    if (head_detached) {
        KARVO_INFO(kTarget, "detached head, create a new reference");
        head_name = new_leaf_name(repo);
    } else {
        KARVO_INFO(kTarget, "not detached head, update local head");
        auto head = get_head(repo);
        if (!head) return pass_error(head);
        head_name = std::move(*head);
    }
    KARVO_DEBUG(kTarget, "head_ref: {}", head_name);

    // The new index is written before the flush, which then carries its bytes with the objects'
    // (a flush of its own cost more than its writing), and is put in place before the references
    // move: what it records (each file's id for its size and time) holds whichever commit is
    // active, so a crash before the references only leaves it ahead of them, while an index left
    // behind them would show every committed file as changed. Failing to write it is answered
    // after the references, as an index that cannot be written always was.
    const IgnoreRules rules =
        status->rule_files ? load_ignore_rules(repo, *status->rule_files) : load_ignore_rules(repo);
    auto index = stage_index(repo, scan, rules);
    if (auto s = blobs_written.get(); !s) return pass_error(s);
    if (auto s = flush_objects(objects); !s) return pass_error(s);
    const Status index_placed = index ? index->put_in_place() : Status(pass_error(index));
    if (auto s = update_reference(repo, RefType::LocalHead, head_name, written->hash); !s) {
        return pass_error(s);
    }
    if (auto s = set_head(repo, head_name); !s) return pass_error(s);
    if (auto s = write_active_commit(repo, written->hash); !s) return pass_error(s);
    if (!index_placed) return fail(index_placed.error());
    return written->hash;
}

Result<std::string> create_commit(const Repository& repo, const std::string& message, const std::string& author) {
    KARVO_SPAN(span, "karvo::karvo_lib::rebase", "create_commit",
               {{"message", text::quoted(message)}, {"author", text::quoted(author)}});
    KARVO_TRACE("karvo::karvo_lib::rebase", "start create_commit");
    auto id = commit(repo, message, author);
    if (!id) return id;
    KARVO_TRACE("karvo::karvo_lib::rebase", "end commit_and_rebase_to_lastest w/o rebase");
    return id;
}

}  // namespace karvo
