#include <sys/stat.h>

#include <oneapi/tbb/parallel_for.h>
#include <cerrno>
#include <limits>
#include <optional>

#include "base/logging.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/paths.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::index";

// A file time in the index's range; times outside it are clamped to its ends.
IndexTime index_time(const struct ::timespec& time) {
    using Limits = std::numeric_limits<std::int64_t>;
    constexpr std::int64_t kBillion = 1'000'000'000;
    const std::int64_t seconds = time.tv_sec;
    if (seconds > Limits::max() / kBillion - 1) return IndexTime(std::chrono::nanoseconds(Limits::max()));
    if (seconds < Limits::min() / kBillion + 1) return IndexTime(std::chrono::nanoseconds(Limits::min()));
    return IndexTime(std::chrono::nanoseconds(seconds * kBillion + time.tv_nsec));
}

Result<struct ::stat> metadata(const std::filesystem::path& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail_io(errno);
    return st;
}

// What one record of the map becomes. Worked out for every record in parallel (the file system
// calls dominate), then taken in the map's order so that the first failure and the log lines are
// those of a walk in order.
struct Outcome {
    bool ignored = false;
    bool has_id = false;
    bool below_workdir = false;
    bool vanished = false;  // no longer in the work directory: nothing to describe
    Result<std::optional<Entry>> entry = fail(ErrorCase::Unknown);
};

// The entry, or none when the path is gone from the work directory by the time it is looked at.
Result<std::optional<Entry>> make_entry(const Repository& repo, std::string_view full_path, std::string relative,
                                        const std::string& id, bool is_dir, const FileStamp* stamp) {
    Entry entry;
    entry.path = std::move(relative);
    entry.is_dir = is_dir;
    entry.status = DiffStatus::Unchanged;
    if (stamp != nullptr) {
        // The metadata read with the bytes of `id`: the file may have been saved again since.
        entry.size = stamp->size;
        entry.mtime = index_time(stamp->mtime);
        auto bytes = hash_bytes(id);
        if (!bytes) return fail(bytes.error());
        entry.hash = *bytes;
        return entry;
    }
    if (!is_dir) {
        auto object_file = object_path(paths::objects_dir(repo), id);
        if (!object_file) return fail(object_file.error());
        auto object = metadata(*object_file);
        if (!object) return fail(object.error());
        entry.size = static_cast<std::uint64_t>(object->st_size);
    }
    auto work = metadata(std::filesystem::path(full_path));
    if (!work) {
        // Removed since the map was made, even if something stands there again by now: an entry
        // is only a shortcut for the next scan, which then reads the path itself.
        if (is_missing_path(work.error())) return std::nullopt;
        return fail(work.error());
    }
    entry.mtime = index_time(work->st_mtim);
    auto bytes = hash_bytes(id);
    if (!bytes) return fail(bytes.error());
    entry.hash = *bytes;
    return entry;
}

using Record = std::pair<const TreePath, ObjectRecord>;

std::vector<Outcome> work_out(const Repository& repo, const std::vector<const Record*>& records,
                              std::size_t folder_count, const IgnoreRules& rules, const PathMap<FileStamp>& stamps) {
    std::vector<Outcome> outcomes(records.size());
    const std::string_view workdir = repo.workdir.native();
    oneapi::tbb::parallel_for(std::size_t{0}, records.size(), [&](std::size_t i) {
        const auto& [path, record] = *records[i];
        Outcome& out = outcomes[i];
        out.ignored = is_ignored(repo, path, rules);
        out.has_id = record.hash.has_value();
        if (out.ignored || !out.has_id) return;
        const auto below = path_text::strip_prefix(path, workdir);
        out.below_workdir = below.has_value();
        if (!below) return;
        const bool is_dir = i < folder_count;
        // The metadata read with the id, where the caller has it, spares two file look-ups: the
        // one that hashed the file this time, else the one the scan compared with the old entry.
        const FileStamp* stamp = nullptr;
        if (!is_dir) {
            // A commit hands over no stamps (they are in its records): hashing every path of the
            // tree to look in an empty map cost it a few milliseconds.
            if (const auto hashed = stamps.empty() ? stamps.end() : stamps.find(path); hashed != stamps.end())
                stamp = &hashed->second;
            else if (record.stamp)
                stamp = &*record.stamp;
        }
        out.entry = make_entry(repo, path, std::string(*below), *record.hash, is_dir, stamp);
        if (out.entry && !*out.entry) {
            out.vanished = true;
        } else if (!out.entry) {
            // A file or folder removed since the map was made (by a switch running beside a commit,
            // or by the user) is simply left out: the commit it belongs to is already recorded, and
            // an index entry is only a shortcut for the next scan.
            struct ::stat st {};
            out.vanished = ::lstat(std::string(path).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
        }
    });
    return outcomes;
}

}  // namespace

Result<StagedIndex> stage_index(const Repository& repo, const TreeMap& tree_map, const PathMap<FileStamp>& stamps) {
    return stage_index(repo, tree_map, load_ignore_rules(repo), stamps);
}

Result<StagedIndex> stage_index(const Repository& repo, const TreeMap& tree_map, const IgnoreRules& rules,
                                const PathMap<FileStamp>& stamps) {
    // Every folder before every file; within each, the map's own order.
    std::vector<const Record*> records;
    records.reserve(tree_map.trees.size() + tree_map.blobs.size());
    for (const auto& record : tree_map.trees) records.push_back(&record);
    for (const auto& record : tree_map.blobs) records.push_back(&record);
    std::vector<Outcome> outcomes = work_out(repo, records, tree_map.trees.size(), rules, stamps);

    Index index;
    index.entries.reserve(records.size());
    for (Outcome& out : outcomes) {
        if (out.ignored) continue;
        if (!out.has_id) return fail(ErrorCase::ObjectHashIsNone);
        if (!out.below_workdir) {
            KARVO_ERROR(kTarget, "Error while stripping prefix: prefix not found");
            continue;
        }
        if (out.vanished) continue;
        if (!out.entry) return fail(out.entry.error());
        index.entries.push_back(std::move(**out.entry));
    }
    std::vector<Outcome>().swap(outcomes);
    return StagedIndex::write(std::move(index), paths::index_path(repo), paths::metadata_temp_dir(repo));
}

Result<Index> rebuild_index(const Repository& repo, const TreeMap& tree_map, const PathMap<FileStamp>& stamps) {
    auto staged = stage_index(repo, tree_map, stamps);
    if (!staged) return pass_error(staged);
    if (auto s = staged->sync(); !s) return pass_error(s);
    if (auto s = staged->put_in_place(); !s) return pass_error(s);
    return staged->take_index();
}

}  // namespace karvo
