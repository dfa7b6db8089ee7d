#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/lock.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "karvo/switch.hpp"
#include "switch/disk_bound_threads.hpp"
#include "switch/index_withdrawal.hpp"
#include "switch/switch_inputs.hpp"
#include "switch/switch_plan.hpp"
#include "utils/file_io.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::commit";

// A path the switch could not change: refused access names the path, anything else is an I/O error.
KarvoError path_failure(const TreePath& path, int code) {
    if (code == EACCES || code == EPERM || code == EROFS) return KarvoError(ErrorCase::InsufficientPermissions, path);
    return KarvoError::io_errno(code);
}

// Removes what the target lacks, contents before their folders. A folder that still holds what the
// switch leaves alone (ignored files, a nested project) stays.
Status remove_what_the_target_lacks(const switching::SwitchPlan& plan) {
    for (const TreePath& path : plan.removals) {
        if (plan.kept_folders.contains(path)) continue;
        struct ::stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (::rmdir(path.c_str()) == 0 || errno == ENOENT) continue;
            if (errno == ENOTEMPTY || errno == EEXIST) {
                KARVO_DEBUG(kTarget, "keep {}: it holds files the switch leaves alone", text::lossy_utf8(path));
                continue;
            }
        } else if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
            continue;
        }
        const int code = errno;
        KARVO_WARN(kTarget, "remove {} failed, err: {}", text::lossy_utf8(path), os_error_text(code));
        return fail(path_failure(path, code));
    }
    return {};
}

Status create_folders(const switching::SwitchPlan& plan) {
    for (const TreePath& path : plan.new_folders) {
        if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) continue;
        return fail(path_failure(path, errno));
    }
    return {};
}

// What writing the plan's files gave: for each file, in the plan's order, the failure or the size
// and time of what was written.
struct WrittenFiles {
    std::vector<std::optional<KarvoError>> errors;
    std::vector<FileStamp> stamps;
};

// Writes the files from the target's blobs in parallel; every file is tried. Logs nothing of its own
// (report_failure does), so that it may run on a thread of its own.
WrittenFiles write_files(const switching::SwitchPlan& plan, const TreeMap& target,
                         const std::filesystem::path& objects) {
    WrittenFiles out{std::vector<std::optional<KarvoError>>(plan.writes.size()),
                     std::vector<FileStamp>(plan.writes.size())};
    switching::for_each_disk_bound(plan.writes.size(), [&](std::size_t i) {
        const TreePath& path = plan.writes[i];
        struct ::stat st {};
        // An emptied folder where the target has a file.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::rmdir(path.c_str()) != 0) {
            out.errors[i] = path_failure(path, errno);
            return;
        }
        auto written = write_to_workdir(target.blobs.at(path), objects, path, &out.stamps[i]);
        if (!written) {
            const IoError* io = written.error().io_source();
            out.errors[i] = io && io->code != 0 ? path_failure(path, io->code) : std::move(written.error());
        }
    });
    return out;
}

// The first failure in the plan's order, logged, or success.
Status report_failure(const switching::SwitchPlan& plan, WrittenFiles& written) {
    for (std::size_t i = 0; i < written.errors.size(); ++i) {
        if (!written.errors[i]) continue;
        KARVO_WARN(kTarget, "write {} failed, err: {}", text::lossy_utf8(plan.writes[i]), written.errors[i]->display());
        return fail(std::move(*written.errors[i]));
    }
    return {};
}

// The size and time each file of the plan will have once written: a copy takes over its stored
// blob's size and write time. None where the blob cannot be looked at (the write then fails).
std::vector<std::optional<FileStamp>> expected_stamps(const switching::SwitchPlan& plan, const TreeMap& target,
                                                      const std::filesystem::path& objects) {
    std::vector<std::optional<FileStamp>> expected(plan.writes.size());
    oneapi::tbb::parallel_for(std::size_t{0}, plan.writes.size(), [&](std::size_t i) {
        const auto& record = target.blobs.at(plan.writes[i]);
        if (!record.hash) return;
        auto object = object_path(objects, *record.hash);
        struct ::stat st {};
        if (!object || ::stat(object->c_str(), &st) != 0) return;
        expected[i] = FileStamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim};
    });
    return expected;
}

// Whether the switch writes or removes a rule file: the rules it planned with are then not those of
// the work directory it leaves.
bool changes_rule_files(const switching::SwitchPlan& plan) {
    const auto is_rule_file = [](const TreePath& path) { return path_text::file_name(path) == kRuleFileName; };
    return std::ranges::any_of(plan.writes, is_rule_file) || std::ranges::any_of(plan.removals, is_rule_file);
}

bool same_stamp(const FileStamp& a, const FileStamp& b) {
    return a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

// Files the switch left as they were keep the size and time the scan read with their ids, so the
// index is written without looking at them again (written files carry the stamps of their writing).
void keep_scan_stamps(TreeMap& target, const TreeMap& scan) {
    for (auto& [path, record] : target.blobs) {
        if (record.stamp) continue;
        const auto seen = scan.blobs.find(path);
        if (seen == scan.blobs.end() || !seen->second.stamp || seen->second.hash != record.hash) continue;
        record.stamp = seen->second.stamp;
    }
}

// The target as the index describes it afterwards: without the files that were not written.
const TreeMap& as_written(const TreeMap& target, const switching::SwitchPlan& plan, std::optional<TreeMap>& copy) {
    if (plan.never_written.empty()) return target;
    copy = target;
    for (const auto& path : plan.never_written) copy->blobs.erase(path);
    return *copy;
}

}  // namespace

Status switch_commit(const Repository& repo, const std::string& commit_hash) {
    KARVO_SPAN(span, "karvo::karvo_lib::commit", "switch_commit", {{"commit_hash", text::quoted(commit_hash)}});
    auto lock = acquire_lock(lock_path(repo, kSwitchLock));
    if (!lock) {
        KARVO_WARN(kTarget, "Failed to acquire lock, skip switching, err: {}", lock.error().display());
        return pass_error(lock);
    }
    auto [scan, target, rules] = switching::scan_and_read_target(repo, commit_hash);
    if (!scan) return pass_error(scan);
    if (!target) return pass_error(target);

    const auto plan = switching::make_plan(repo, *target, *scan, rules);
    if (auto checked = switching::check_plan(repo, plan, *target); !checked) {
        KARVO_WARN(kTarget, "switch refused, nothing changed: {}", checked.error().display());
        return checked;
    }
    // Opened before anything is written, so that the flush below also answers for a write-back the
    // file system started early and saw fail (it tells only descriptors opened before the failure).
    auto file_system = file_io::open_file(repo.workdir, O_RDONLY | O_DIRECTORY);
    if (!file_system) return pass_error(file_system);
    // From here on a kill may stop the switch anywhere: the index first stops vouching for every
    // path about to change, so the next scan reads those files instead of trusting old entries.
    if (auto withdrawn = switching::withdraw_index_entries(repo, plan); !withdrawn) return withdrawn;

    if (auto removed = remove_what_the_target_lacks(plan); !removed) return removed;
    if (auto created = create_folders(plan); !created) return created;
    // The new index is staged (written, not yet in place) while the files are written: the files'
    // writing mostly waits on the file system, the index's making on the processor. It describes
    // each written file by the size and time its copy is to have, and is made again from what the
    // copies report should any differ (a file system that keeps coarser times).
    const auto objects = paths::objects_dir(repo);
    const auto expected = expected_stamps(plan, *target, objects);
    for (std::size_t i = 0; i < plan.writes.size(); ++i) {
        if (expected[i]) target->blobs.at(plan.writes[i]).stamp = *expected[i];
    }
    keep_scan_stamps(*target, *scan);
    // The work directory's map has told all it knows: the index is not staged beside it.
    *scan = TreeMap();
    std::optional<TreeMap> copy;
    const TreeMap& described = as_written(*target, plan, copy);
    // The index leaves out what the rules of the switched work directory ignore. Where the switch
    // leaves every rule file as it is, those are the rules it planned with; where it writes or
    // removes one, they are read once the files are written, since reading them beside the writing
    // could find some rule files old and some new.
    const bool rules_stay = !changes_rule_files(plan);
    const auto stage = [&] { return rules_stay ? stage_index(repo, described, rules) : stage_index(repo, described); };
    WrittenFiles written;
    std::optional<Result<StagedIndex>> staged;
    {
        std::optional<std::jthread> writer;
        try {
            writer.emplace([&] { written = write_files(plan, *target, objects); });
        } catch (const std::system_error&) {
            written = write_files(plan, *target, objects);
        }
        // On this thread, which the log was set up on.
        if (rules_stay) staged.emplace(stage());
    }
    if (auto failed = report_failure(plan, written); !failed) return failed;
    bool as_expected = true;
    for (std::size_t i = 0; i < plan.writes.size() && as_expected; ++i) {
        as_expected = expected[i] && same_stamp(*expected[i], written.stamps[i]);
    }
    if (!as_expected) {
        for (std::size_t i = 0; i < plan.writes.size(); ++i) {
            target->blobs.at(plan.writes[i]).stamp = written.stamps[i];
            if (copy && copy->blobs.contains(plan.writes[i])) copy->blobs.at(plan.writes[i]).stamp = written.stamps[i];
        }
    }
    if (!staged || !as_expected) {
        staged.reset();
        staged.emplace(stage());
    }
    if (!*staged) return pass_error(*staged);
    StagedIndex& index = **staged;
    // The written files can still be in memory only, their blocks not yet given: before the active
    // commit names them, the index vouches for them and the record of withdrawn entries goes, they
    // reach the disk, or a power cut could leave empty files that nothing would read again. One flush
    // of the file system waits for every one of them (their own write-back started, or not yet) and
    // for the folder entries that name them, and reports any of their write-backs that failed.
    if (!plan.writes.empty()) {
        if (auto flushed = file_io::sync_file_system(file_system->get()); !flushed) return flushed;
    }

    if (auto s = write_active_commit(repo, commit_hash); !s) return s;
    if (auto s = index.sync(); !s) return s;
    if (auto s = index.put_in_place(); !s) return s;
    if (auto trusted = switching::restore_index_trust(repo); !trusted) {
        // The switch is done; what is left only makes the next scans read those files again.
        KARVO_WARN(kTarget, "index withdrawals left in place: {}", trusted.error().display());
    }
    return {};
}

}  // namespace karvo
