#include <algorithm>

#include "karvo/diff.hpp"

namespace karvo {
namespace {

DiffStatus status_of_both(const ObjectRecord& first, const ObjectRecord& second) {
    return first.hash == second.hash ? DiffStatus::Unchanged : DiffStatus::Modified;
}

// Classifies every path of either record map into `out`, replacing an earlier value of the path.
// `make` turns (status, first record or null, second record or null) into the stored value. Each
// path is looked up once in the other map; no key set is copied.
template <typename Value, typename Make>
void compare_records(const PathMap<ObjectRecord>& first, const PathMap<ObjectRecord>& second, PathMap<Value>& out,
                     Make make) {
    for (const auto& [path, record] : first) {
        const auto other = second.find(path);
        if (other == second.end()) {
            out.insert_or_assign(path, make(DiffStatus::Added, &record, nullptr));
        } else {
            out.insert_or_assign(path, make(status_of_both(record, other->second), &record, &other->second));
        }
    }
    for (const auto& [path, record] : second) {
        if (!first.contains(path)) out.insert_or_assign(path, make(DiffStatus::Deleted, nullptr, &record));
    }
}

std::size_t expected_paths(const TreeMap& first, const TreeMap& second) {
    return std::max(first.trees.size() + first.blobs.size(), second.trees.size() + second.blobs.size());
}

}  // namespace

StatusMap diff_tree_maps(const TreeMap& first, const TreeMap& second) {
    StatusMap out;
    out.reserve(expected_paths(first, second));
    const auto status_only = [](DiffStatus status, const ObjectRecord*, const ObjectRecord*) { return status; };
    // Folders first, files second: a path that is a folder on one side and a file on the other
    // ends with the file comparison's status.
    compare_records(first.trees, second.trees, out, status_only);
    compare_records(first.blobs, second.blobs, out, status_only);
    return out;
}

StatusMap diff_tree_map_changes(const TreeMap& first, const TreeMap& second) {
    StatusMap out;
    const auto keep_changed = [&out](const TreePath& path, DiffStatus status) {
        if (status != DiffStatus::Unchanged) out.insert_or_assign(path, status);
    };
    // Files first; a folder pass that came second would overwrite them, so a path that is also a
    // file on either side is left to the file comparison, as in diff_tree_maps.
    for (const auto& [path, record] : first.blobs) {
        const auto other = second.blobs.find(path);
        keep_changed(path, other == second.blobs.end() ? DiffStatus::Added : status_of_both(record, other->second));
    }
    for (const auto& [path, record] : second.blobs) {
        if (!first.blobs.contains(path)) keep_changed(path, DiffStatus::Deleted);
    }
    const auto is_file_somewhere = [&](const TreePath& path) {
        return first.blobs.contains(path) || second.blobs.contains(path);
    };
    for (const auto& [path, record] : first.trees) {
        if (is_file_somewhere(path) || second.trees.contains(path)) continue;
        keep_changed(path, DiffStatus::Added);
    }
    for (const auto& [path, record] : second.trees) {
        if (!first.trees.contains(path) && !is_file_somewhere(path)) keep_changed(path, DiffStatus::Deleted);
    }
    return out;
}

DiffMap diff_tree_maps_with_meta(const TreeMap& first, const TreeMap& second,
                                 const std::filesystem::path& objects_dir) {
    DiffMap out;
    out.reserve(expected_paths(first, second));
    const auto with_meta = [&](auto meta_of) {
        return [&, meta_of](DiffStatus status, const ObjectRecord* a, const ObjectRecord* b) {
            DiffEntry entry{status, std::nullopt, std::nullopt};
            if (a) entry.first = meta_of(*a, objects_dir);
            if (b) entry.second = meta_of(*b, objects_dir);
            return entry;
        };
    };
    compare_records(first.trees, second.trees, out, with_meta(tree_diff_meta));
    compare_records(first.blobs, second.blobs, out, with_meta(blob_diff_meta));
    return out;
}

}  // namespace karvo
