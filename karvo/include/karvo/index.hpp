#pragma once
// The work-directory index ("KARVOINDEX"): for every folder and file as it stood after the last
// commit or switch, its id, size and modification time, so that the next scan can reuse the id of
// every file whose size and modification second did not change.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include "karvo/diff.hpp"
#include "karvo/error.hpp"
#include "karvo/ignore.hpp"
#include "karvo/object_store.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Nanoseconds since 1970-01-01 UTC: the range of the index file's "mtime" (years 1677 to 2262).
using IndexTime = std::chrono::sys_time<std::chrono::nanoseconds>;

struct Entry {
    std::string path;  // relative to the work directory, "/" between names; "" is the work directory
    bool is_dir = false;
    std::uint64_t size = 0;  // 0 for a folder; a file's object size, which equals its content size
    IndexTime mtime{};
    // Unchanged: the entry vouches for `hash` while size and modification second match. Any other
    // status withdraws that: the file was about to be changed, and the scan reads it again.
    DiffStatus status = DiffStatus::Unchanged;
    ObjectId hash{};
    bool operator==(const Entry&) const = default;
};

// Looks entries up by relative path; takes std::string_view keys without making a string. A flat
// map: the scan looks up every file of the tree in it.
struct IndexPathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept { return absl::Hash<std::string_view>{}(path); }
};
using IndexMap = absl::flat_hash_map<std::string, Entry, IndexPathHash, std::equal_to<>>;

struct Index {
    std::vector<Entry> entries;  // in the order written
    IndexMap entries_map;        // built by entries_to_map; never written
};

// "Entry { path: \"a.txt\", is_dir: false, size: 3, mtime: ..., status: Unchanged, hash: [...] }".
std::string entry_diagnostic(const Entry& entry);
// "Index { entries: [Entry { ... }, ...] }".
std::string index_diagnostic(const Index& index);

// The index file's text: compact JSON, members of every object in byte order of their names.
// `Io` (kind "InvalidData") when a path is not UTF-8 and so has no JSON form.
Result<std::string> index_to_json(const std::vector<Entry>& entries);

// Replaces "KARVOINDEX" whole; a crash leaves the old file or the new one, never a part. `Io` on
// failure.
Status write_index_file(const Repository& repo, const Index& index);

// The lookup map from relative path to entry; a later entry with the same path replaces an earlier.
IndexMap entries_to_map(const std::vector<Entry>& entries);
// The same, taking the entries over instead of copying them.
IndexMap entries_to_map(std::vector<Entry>&& entries);

// Reads the index file's JSON. Accepts members in any order with any JSON white space, ignores
// unknown members, and takes an entry also as an array of its six values in field order and the
// index as an array holding the entries array. Refuses a missing or repeated member, a "hash" that
// is not exactly 32 integers from 0 to 255, a "size" that is not a non-negative integer, an "mtime"
// that is not a 64-bit integer, an unknown "status" and any text after the value. On failure the
// answer is the reader's error text. The lookup map is left empty.
std::expected<Index, std::string> parse_index_json(std::string_view text);

// Rewrites "KARVOINDEX" from a folder map whose records carry ids (after a commit wrote its trees,
// or a switch's target): every folder, then every file, in the map's order, each with its path
// relative to the work directory, its modification time (a file's from the work directory) and,
// for a file, the size of its object file; status Unchanged. Ignored paths are left out, and so is
// a path not below the work directory (logged). Errors, with "KARVOINDEX" untouched:
// `ObjectHashIsNone` for a record without an id, `Io` when a folder, work file or object file
// cannot be looked at or the file cannot be written, `InvalidHashString` for a malformed id.
// A modification time outside the file's range (before 1677 or after 2262) is stored clamped to
// it; such a file is then merely hashed again by the next scan. A file with an entry in `stamps`
// (the files a commit just read and hashed) takes its size and time from there instead of from the
// disk, so that a save made after its bytes were read shows as a change at the next scan. The
// lookup map is left empty: the callers only write the index.
Result<Index> rebuild_index(const Repository& repo, const TreeMap& tree_map, const PathMap<FileStamp>& stamps = {});

// "KARVOINDEX" written whole to a temporary file beside the metadata but not yet put in place. A
// commit stages it before the one flush that makes its objects durable, so that the flush carries
// the index's bytes as well, and puts it in place once the references name the commit: a crash in
// between leaves the previous index, which only makes the next scan read the committed files again.
class StagedIndex {
public:
    StagedIndex(StagedIndex&& other) noexcept;
    StagedIndex& operator=(StagedIndex&&) = delete;
    StagedIndex(const StagedIndex&) = delete;
    StagedIndex& operator=(const StagedIndex&) = delete;
    // Removes the temporary file unless it was put in place.
    ~StagedIndex();

    const Index& index() const { return index_; }
    Index take_index() { return std::move(index_); }
    // Flushes the temporary file's bytes to stable storage, for a caller that flushes nothing after
    // staging. `Io` on failure.
    Status sync();
    // Renames the temporary file over "KARVOINDEX". On `Io` the temporary file is gone and
    // "KARVOINDEX" is as it was.
    Status put_in_place();

    // Writes `index` to a new temporary file for `target` in `temp_dir` (same file system); `Io` when
    // it cannot, with nothing left behind.
    static Result<StagedIndex> write(Index index, const std::filesystem::path& target,
                                     const std::filesystem::path& temp_dir);

private:
    StagedIndex(Index index, std::filesystem::path temp, std::filesystem::path target, int fd);
    void drop() noexcept;

    Index index_;
    std::filesystem::path temp_;
    std::filesystem::path target_;
    int fd_ = -1;
};

// What rebuild_index writes, with the same errors, staged instead of put in place (see StagedIndex).
Result<StagedIndex> stage_index(const Repository& repo, const TreeMap& tree_map, const PathMap<FileStamp>& stamps = {});
// The same with the ignore rules already loaded (from the rule files a walk of the work directory
// found on its way), sparing the walk that looks for them.
Result<StagedIndex> stage_index(const Repository& repo, const TreeMap& tree_map, const IgnoreRules& rules,
                                const PathMap<FileStamp>& stamps = {});

// Reads and parses "KARVOINDEX" (lookup map left empty), with the paths a switch withdrew marked as
// no longer vouched for. `Io` when it is missing, unreadable or not UTF-8, or when the switch's
// record cannot be read; `InvalidIndexFile` when it is not an index, after logging "Error while
// loading index: " and the reader's text.
Result<Index> read_index_file(const Repository& repo);

}  // namespace karvo
