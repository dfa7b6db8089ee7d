#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include <oneapi/tbb/parallel_for.h>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/object_store.hpp"
#include "karvo/tree.hpp"
#include "object/tree_text.hpp"

namespace karvo {
namespace {

constexpr std::string_view kLogTarget = "karvo::karvo_lib::object::tree";

enum class DiskKind { Folder, RegularFile, Other };

DiskKind kind_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return DiskKind::Folder;
    if (S_ISREG(st.st_mode)) return DiskKind::RegularFile;
    return DiskKind::Other;
}

// Asks what each child of one folder is on disk right now, links followed. The folder is listed
// once, and the kind the listing gives answers for folders and regular files; only links (and file
// systems that give no kind) cost a look-up of their own, relative to the open folder. A folder
// that cannot be listed is asked child by child.
class FolderProbe {
public:
    explicit FolderProbe(const TreePath& folder)
        : folder_(folder), fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            return;
        }
        list();
    }
    FolderProbe(const FolderProbe&) = delete;
    FolderProbe& operator=(const FolderProbe&) = delete;
    ~FolderProbe() {
        if (fd_ >= 0) ::close(fd_);
    }

    DiskKind kind(const TreePath& child) const {
        // The name is the end of the child's text, so it is terminated like the text.
        const std::string_view name = name_below_folder(child);
        if (listed_ && !name.empty()) {
            const auto found = types_.find(name);
            if (found == types_.end()) return DiskKind::Other;  // not in the folder now
            if (found->second == DT_DIR) return DiskKind::Folder;
            if (found->second == DT_REG) return DiskKind::RegularFile;
        }
        struct stat st {};
        const int result = fd_ >= 0 && !name.empty() ? ::fstatat(fd_, name.data(), &st, 0) : ::stat(child.c_str(), &st);
        return result == 0 ? kind_of(st) : DiskKind::Other;
    }

private:
    void list() {
        const int list_fd = ::dup(fd_);  // closedir closes this one
        DIR* dir = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr;
        if (dir == nullptr) {
            if (list_fd >= 0) ::close(list_fd);
            return;
        }
        for (;;) {
            errno = 0;
            const dirent* d = ::readdir(dir);
            if (d == nullptr) {
                listed_ = errno == 0;
                break;
            }
            types_.emplace(d->d_name, d->d_type);
        }
        ::closedir(dir);
    }

    // The child's name when its path is this folder joined with one plain name; empty otherwise.
    std::string_view name_below_folder(std::string_view child) const {
        if (!child.starts_with(folder_)) return {};
        std::string_view rest = child.substr(folder_.size());
        if (folder_.empty() || folder_.back() != '/') {
            if (!rest.starts_with('/')) return {};
            rest.remove_prefix(1);
        }
        if (rest.empty() || rest == "." || rest == ".." || rest.find('/') != std::string_view::npos) return {};
        return rest;
    }

    std::string_view folder_;
    int fd_;
    bool listed_ = false;
    // Looked up by std::string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return absl::Hash<std::string_view>{}(name); }
    };
    absl::flat_hash_map<std::string, unsigned char, NameHash, std::equal_to<>> types_;  // name -> d_type
};

bool path_less(const TreePath* a, const TreePath* b) { return tree_path_less(*a, *b); }

// Children in path order. When each is the folder joined with one name, as a scan or a reader
// makes them, that order is the byte order of the names, which is cheaper to compare than whole
// paths component by component.
void sort_children(std::vector<const TreePath*>& children, std::string_view folder) {
    const std::size_t prefix = folder.size() + (folder.ends_with('/') ? 0 : 1);
    const bool all_direct = std::all_of(children.begin(), children.end(), [&](const TreePath* child) {
        if (child->size() <= prefix || !child->starts_with(folder) || (*child)[prefix - 1] != '/') return false;
        const std::string_view name = std::string_view(*child).substr(prefix);
        return name != "." && name != ".." && name.find('/') == std::string_view::npos;
    });
    if (!all_direct) {
        std::sort(children.begin(), children.end(), path_less);
        return;
    }
    std::sort(children.begin(), children.end(), [prefix](const TreePath* a, const TreePath* b) {
        return std::string_view(*a).substr(prefix) < std::string_view(*b).substr(prefix);
    });
}

// Hashes a folder's text as a tree object and stores it unless the store has it already.
Result<std::string> store_tree_text(std::string text, const std::filesystem::path& objects_dir) {
    HashInput input = HashInput::from_bytes(std::move(text));
    auto id = hash_input(input, kTree);
    if (!id) return pass_error(id);
    std::string id_text = id_to_hex(*id);
    auto object_file = object_path(objects_dir, id_text);
    if (!object_file) return pass_error(object_file);
    if (auto written = write_object(input, *object_file); !written) return pass_error(written);
    return id_text;
}

// The text of one folder from the map's records of its children, each child asked what it is on
// disk now, and stored as a tree object; the id of that object.
Result<std::string> write_tree(const TreeMap& tree_map, const TreePath& folder,
                               const std::filesystem::path& objects_dir) {
    static const PathSet no_children;
    const auto listed = tree_map.children.find(folder);
    const PathSet& children = listed == tree_map.children.end() ? no_children : listed->second;
    std::vector<const TreePath*> sorted_children;
    sorted_children.reserve(children.size());
    for (const TreePath& child : children) sorted_children.push_back(&child);
    sort_children(sorted_children, folder);

    std::vector<const ObjectRecord*> subfolders;
    std::vector<const ObjectRecord*> files;
    const FolderProbe probe(folder);
    for (const TreePath* child : sorted_children) {
        switch (probe.kind(*child)) {
            case DiskKind::Folder:
                if (const auto it = tree_map.trees.find(*child); it != tree_map.trees.end()) {
                    subfolders.push_back(&it->second);
                }
                break;
            case DiskKind::RegularFile:
                if (const auto it = tree_map.blobs.find(*child); it != tree_map.blobs.end()) {
                    files.push_back(&it->second);
                }
                break;
            case DiskKind::Other: break;
        }
    }
    auto text = tree_text::build(subfolders, files);
    if (!text) return pass_error(text);
    return store_tree_text(std::move(*text), objects_dir);
}

// One level of depth at a time, deepest first: a parent finds every subfolder's new id once the
// level below it is done, and the folders of one level, which need nothing from each other, are
// listed and written in parallel. With `keep_ids`, a folder that has an id already is passed over.
Status write_folder_trees(TreeMap& tree_map, const std::filesystem::path& objects_dir, bool keep_ids) {
    std::map<std::size_t, std::vector<std::pair<const TreePath*, ObjectRecord*>>> levels;
    for (auto& [path, record] : tree_map.trees) {
        if (keep_ids && record.hash) continue;
        levels[static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'))].emplace_back(&path, &record);
    }
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        auto& folders = level->second;
        std::sort(folders.begin(), folders.end(),
                  [](const auto& a, const auto& b) { return path_less(a.first, b.first); });
        std::vector<Result<std::string>> ids(folders.size(), fail(ErrorCase::Unknown));
        oneapi::tbb::parallel_for(std::size_t{0}, folders.size(), [&](std::size_t i) {
            ids[i] = write_tree(tree_map, *folders[i].first, objects_dir);
        });
        // Taken in order on this thread, which also owns the log: the first failure is the first
        // folder's of the level in path order.
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (!ids[i]) {
                if (ids[i].error().error_case() == ErrorCase::InvalidTreePath) {
                    KARVO_ERROR(kLogTarget, "a name in {} cannot be stored in a tree", text::quoted(*folders[i].first));
                }
                return pass_error(ids[i]);
            }
            folders[i].second->hash = std::move(*ids[i]);
        }
    }
    return {};
}

}  // namespace

Status write_trees(TreeMap& tree_map, const std::filesystem::path& objects_dir) {
    return write_folder_trees(tree_map, objects_dir, false);
}

Status write_changed_trees(TreeMap& tree_map, const std::filesystem::path& objects_dir) {
    return write_folder_trees(tree_map, objects_dir, true);
}

}  // namespace karvo
