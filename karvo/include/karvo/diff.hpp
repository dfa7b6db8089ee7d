#pragma once
// Comparing two folder maps path by path, facts about the stored object of each side, and copying a
// stored file back into the work directory.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/tree.hpp"

namespace karvo {

// The status of one path. Stored and sent by name, never by position.
enum class DiffStatus : std::uint8_t {
    Added,      // only in the first (newer) map
    Deleted,    // only in the second (older) map
    Modified,   // in both, with different ids or an id on one side only
    Unchanged,  // in both, with equal ids or no id on either side
};

// "Added", "Deleted", "Modified" or "Unchanged"; also the diagnostic text.
std::string_view diff_status_name(DiffStatus status);
// The status of exactly one of the four names; none for any other text.
std::optional<DiffStatus> diff_status_from_name(std::string_view name);

// Facts about the object file of one side of a path: when it was first stored, not when the work
// file changed.
struct DiffMeta {
    std::filesystem::path object_path;
    bool is_dir = false;  // a tree object
    std::uint64_t size = 0;
    std::chrono::sys_time<std::chrono::nanoseconds> mtime{};  // UTC, as precise as the file system
    bool operator==(const DiffMeta&) const = default;
};

struct DiffEntry {
    DiffStatus status;
    std::optional<DiffMeta> first;   // the first (newer) side
    std::optional<DiffMeta> second;  // the second (older) side
    bool operator==(const DiffEntry&) const = default;
};

using StatusMap = PathMap<DiffStatus>;
using DiffMap = PathMap<DiffEntry>;

// Status of every folder and file of either map. Folders are classified first and files second, so
// a path that is a folder on one side and a file on the other takes the file's status. Never fails.
StatusMap diff_tree_maps(const TreeMap& first, const TreeMap& second);

// diff_tree_maps without its Unchanged paths, and without the folders that both sides have (their
// status only tells whether both carry the same id, and what changed inside them is listed on its
// own): what a status check or a commit looks at. A clean tree then costs a lookup per path and
// no map entry.
StatusMap diff_tree_map_changes(const TreeMap& first, const TreeMap& second);

// The same statuses, each with the DiffMeta of every side that has the path. Never fails: a side
// whose object file is missing only loses its DiffMeta.
DiffMap diff_tree_maps_with_meta(const TreeMap& first, const TreeMap& second, const std::filesystem::path& objects_dir);

// The stored blob of a record; none without an id or when its object file cannot be read.
std::optional<DiffMeta> blob_diff_meta(const ObjectRecord& record, const std::filesystem::path& objects_dir);
// The stored tree of a record; none without an id or when its object file cannot be read.
std::optional<DiffMeta> tree_diff_meta(const ObjectRecord& record, const std::filesystem::path& objects_dir);

// Copies the record's stored blob to `target`, creating it or replacing what is there. The parent
// folder must exist. Nothing happens for a record without an id. `Io` on failure (a stored blob that does not hash to
// its id, or is shorter than it should be, among them), and the target is then as it was: the copy is written beside it
// under a reserved name and then takes the target's place. On success `written`, when given, receives the size and
// time of the copy as written, so that the index can describe it without looking at it again. The
// copy's write-back to the disk is started, not waited for: the caller flushes the file system,
// through a folder descriptor opened before the first copy so that a failed write-back is reported.
Status write_to_workdir(const ObjectRecord& record, const std::filesystem::path& objects_dir,
                        const std::filesystem::path& target, FileStamp* written = nullptr);

}  // namespace karvo
