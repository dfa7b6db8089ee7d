#pragma once
// Folder trees: a whole tree in memory (TreeMap), one folder on disk (a tree object whose text lists
// the ids and names of its subfolders and files), and the writer and readers between the two.

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/file_stamp.hpp"

namespace karvo {

// One file or folder of a tree.
struct ObjectRecord {
    std::string name;                 // the last component of the item's path (UTF-8)
    std::optional<std::string> hash;  // the id as 64 lower-case hex digits; absent until computed
    // A work file's size and time as read together with `hash` (by the scan, or by the commit that
    // hashed it), so that the index can be written without looking at the file again. Not part of
    // the record's identity.
    std::optional<FileStamp> stamp{};
    bool operator==(const ObjectRecord& other) const { return name == other.name && hash == other.hash; }
};

// A full path in a folder map: the root folder exactly as the caller gave it, joined with the names
// below it, as text. Text rather than std::filesystem::path because a tree of 50,000 files holds
// each path several times over and a path value costs about four times the memory of its text;
// convert with std::filesystem::path(key) where the disk is touched.
using TreePath = std::string;
using PathSet = absl::flat_hash_set<TreePath>;
template <typename Value>
using PathMap = absl::flat_hash_map<TreePath, Value>;

// One folder tree. The root folder is a key of `trees` and nobody's child; a path is never a key of
// both `trees` and `blobs` when the map comes from a scan. The maps are unordered.
struct TreeMap {
    PathMap<PathSet> children;    // folder -> full paths of its direct children
    PathMap<ObjectRecord> trees;  // every folder, the root included
    PathMap<ObjectRecord> blobs;  // every file
};

// `folder` joined with a child's `name`, the way every key below a root is made. Scans and readers
// must build keys with it so that the same item has the same key in both maps.
TreePath tree_child_path(std::string_view folder, std::string_view name);

// Path order: component by component, each name compared as the bytes of its UTF-8 form, a path
// before every longer path that begins with all of its components.
bool tree_path_less(std::string_view a, std::string_view b);

// Stores one tree object per folder, deepest folders first, and sets every folder record's `hash`
// to its new id. A folder's entries are those of its children that are, at the moment its text is
// built, a folder on disk with a record in `trees` or a regular file on disk with a record in
// `blobs` (links followed). The first failure is returned (`Io`; `InvalidTreePath` for a name that
// a tree text cannot hold); folders finished before it keep their new ids.
Status write_trees(TreeMap& tree_map, const std::filesystem::path& objects_dir);

// write_trees for a map in which some folders carry an id already: the commit's status gives a
// folder whose content (below it too) is exactly its committed tree that tree's id, stored and
// checked when it was read. Those folders keep their ids and are not written again; the others are
// written as write_trees writes them, and a parent lists a kept subfolder by its kept id.
Status write_changed_trees(TreeMap& tree_map, const std::filesystem::path& objects_dir);

struct TreeEntries {
    std::vector<ObjectRecord> trees;  // subfolder records, in file order
    std::vector<ObjectRecord> blobs;  // file records, in file order
};

// The records of one stored tree object. `Io` when the file is missing, unreadable or not UTF-8;
// `FailedToParseObjectRecord` for a malformed line or a name that could lead outside its folder.
Result<TreeEntries> parse_tree_object(const std::filesystem::path& object_file);

// The records of the stored tree `id`, its content checked against the id first (see read_object).
Result<TreeEntries> read_tree_object(const std::filesystem::path& objects_dir, std::string_view id);

// Reads the tree `id` of `folder` and everything below it into the three maps, every tree checked
// against its id. Deep trees use no call stack; a damaged tree that contains itself fails with
// `FailedToParseObjectRecord`. The first error is returned; what was already inserted stays.
Status read_tree(const std::filesystem::path& objects_dir, const std::filesystem::path& folder, std::string_view id,
                 PathMap<PathSet>& children, PathMap<ObjectRecord>& trees, PathMap<ObjectRecord>& blobs);

// The same records without the children of each folder, for readers that need only the folders'
// and files' records: the trees of each depth are read in parallel. The first error of the
// shallowest depth that has one is returned; what was already inserted stays.
Status read_tree_records(const std::filesystem::path& objects_dir, const std::filesystem::path& folder,
                         std::string_view id, PathMap<ObjectRecord>& trees, PathMap<ObjectRecord>& blobs);

}  // namespace karvo
