#include <dirent.h>
#include <sys/stat.h>

#include <iterator>
#include <vector>

#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

enum class EntryKind { Folder, RegularFile, Other };

EntryKind kind_of(const dirent& entry, const std::string& path) {
    switch (entry.d_type) {
        case DT_DIR: return EntryKind::Folder;
        case DT_REG: return EntryKind::RegularFile;
        case DT_UNKNOWN: break;
        default: return EntryKind::Other;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::RegularFile;
    return EntryKind::Other;
}

// The kind of a path itself, links not followed.
EntryKind kind_of_path(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::RegularFile;
    return EntryKind::Other;
}

// Walks `roots` (folders, entered in order) for rule files, passing over `objects`.
void walk_for_rule_files(std::vector<std::string> roots, const std::string& objects,
                         std::vector<std::filesystem::path>& found) {
    std::vector<std::string> pending(std::make_move_iterator(roots.rbegin()), std::make_move_iterator(roots.rend()));
    std::vector<std::string> subfolders;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) continue;
        subfolders.clear();
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Most entries are files with other names: they need no path text at all.
            if (entry->d_type == DT_REG && name != kRuleFileName) continue;
            std::string path = path_text::join(folder, name);
            switch (kind_of(*entry, path)) {
                case EntryKind::Folder:
                    if (path != objects) subfolders.push_back(std::move(path));
                    break;
                case EntryKind::RegularFile:
                    if (name == kRuleFileName) found.emplace_back(std::move(path));
                    break;
                case EntryKind::Other: break;
            }
        }
        ::closedir(listing);
        // Reversed onto the stack so that folders are entered in listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(std::move(*it));
    }
}

}  // namespace

std::vector<std::filesystem::path> find_ignore_files(const Repository& repo) {
    // The object store can be by far the largest folder and holds nothing but object files named by
    // their ids, so it is not walked.
    std::vector<std::filesystem::path> found;
    walk_for_rule_files({repo.workdir.native()}, paths::objects_dir(repo).native(), found);
    return found;
}

std::vector<std::filesystem::path> find_unlisted_ignore_files(const Repository& repo) {
    std::vector<std::filesystem::path> found;
    std::vector<std::string> roots;
    for (const std::string_view name : {paths::kMetadataDir, std::string_view(".tembrivol")}) {
        std::string root = path_text::join(repo.workdir.native(), name);
        if (kind_of_path(root) == EntryKind::Folder) roots.push_back(std::move(root));
    }
    walk_for_rule_files(std::move(roots), paths::objects_dir(repo).native(), found);
    return found;
}

}  // namespace karvo
