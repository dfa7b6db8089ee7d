#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/ignore.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "scan/listed_name.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

constexpr const char* kObjectTarget = "karvo::karvo_lib::object";
constexpr const char* kIndexTarget = "karvo::karvo_lib::index";

// The floor of the modification time in whole seconds, as the index compares it.
std::int64_t modification_second(const struct ::stat& st) { return st.st_mtim.tv_sec; }

std::int64_t entry_second(const Entry& entry) {
    return std::chrono::floor<std::chrono::seconds>(entry.mtime).time_since_epoch().count();
}

bool unchanged(const Entry& entry, const struct ::stat& st) {
    return !S_ISDIR(st.st_mode) && modification_second(st) == entry_second(entry) &&
           static_cast<std::uint64_t>(st.st_size) == entry.size;
}

// A name that a tree text can hold: UTF-8 without line breaks.
bool storable_name(std::string_view name) {
    return text::is_valid_utf8(name) && name.find('\n') == std::string_view::npos &&
           name.find('\r') == std::string_view::npos;
}

// What the listing of one folder found. Folders are listed in parallel; what they found is merged
// into the map, and logged, on the calling thread afterwards (the log set-up belongs to that thread).
struct Found {
    enum class Kind { Folder, File, Racy, Link, Other, WalkError, BadName } kind;
    TreePath key;
    std::string detail;  // the relative path of a link or other entry, the error text, or the id
    std::string name;
    bool has_id = false;
    FileStamp stamp{};  // with an id from the index: the metadata that matched its entry
};

struct Listing {
    TreePath folder;
    std::vector<Found> entries;
};

class Scanner {
public:
    // Without a usable index (`hash_every_file`) every file's id comes from its content.
    Scanner(const Repository& repo, const IndexMap& index, std::int64_t index_second, bool hash_every_file)
        : repo_(repo), index_(index), index_second_(index_second), hash_every_file_(hash_every_file) {}

    Result<TreeMap> run(const std::function<void()>& meanwhile) {
        const TreePath root = repo_.workdir.string();
        oneapi::tbb::task_group tasks;
        list(tasks, root, "");
        if (meanwhile) meanwhile();
        tasks.wait();

        TreeMap map;
        const auto root_name = path_text::file_name(root);
        map.trees[root] = ObjectRecord{std::string(root_name ? *root_name : std::string_view(root)), std::nullopt};
        std::size_t files = 0, folders = 0;
        for (const Listing& listing : listings_) {
            for (const Found& f : listing.entries) (f.kind == Found::Kind::Folder ? folders : files)++;
        }
        map.blobs.reserve(files);
        map.trees.reserve(folders + 1);
        map.children.reserve(listings_.size());

        std::vector<TreePath> racy;
        std::vector<TreePath> unrecordable;
        for (Listing& listing : listings_) {
            PathSet* children = nullptr;
            for (Found& f : listing.entries) {
                switch (f.kind) {
                    case Found::Kind::Link:
                        KARVO_DEBUG(kObjectTarget, "symlink: {}, skip", text::lossy_utf8(f.detail));
                        continue;
                    case Found::Kind::Other:
                        KARVO_DEBUG(kObjectTarget, "other: {}, skip", text::lossy_utf8(f.detail));
                        continue;
                    case Found::Kind::WalkError:
                        KARVO_ERROR(kObjectTarget, "Error while walking dir: {}", f.detail);
                        continue;
                    case Found::Kind::BadName: unrecordable.push_back(std::move(f.key)); continue;
                    default: break;
                }
                if (children == nullptr) children = &map.children[listing.folder];
                children->insert(f.key);
                if (f.kind == Found::Kind::Folder) {
                    map.trees.insert_or_assign(std::move(f.key), ObjectRecord{std::move(f.name), std::nullopt});
                    continue;
                }
                if (f.kind == Found::Kind::Racy) racy.push_back(f.key);
                std::optional<std::string> id;
                std::optional<FileStamp> stamp;
                if (f.has_id) id = std::move(f.detail), stamp = f.stamp;
                map.blobs.insert_or_assign(std::move(f.key), ObjectRecord{std::move(f.name), std::move(id), stamp});
            }
        }
        if (auto checked = check_unrecordable(unrecordable); !checked) return pass_error(checked);
        settle_racy_files(map, racy);
        return map;
    }

private:
    // Lists one folder and starts a task for each subfolder. Opening by full path follows a link
    // only for the work directory itself: every folder below it was found as a real folder.
    void list(oneapi::tbb::task_group& tasks, TreePath folder, std::string relative_folder) {
        Listing listing;
        listing.folder = std::move(folder);
        DIR* dir = ::opendir(listing.folder.c_str());
        if (dir == nullptr) {
            listing.entries.push_back({Found::Kind::WalkError, {}, walk_error(listing.folder, errno), {}, false});
            listings_.push_back(std::move(listing));
            return;
        }
        const int dir_fd = ::dirfd(dir);
        const bool top = relative_folder.empty();
        ListedName listed;
        for (;;) {
            const ListStep step = next_listed_name(dir, top, listed);
            if (step == ListStep::End) break;
            if (step == ListStep::ReadError) {
                listing.entries.push_back({Found::Kind::WalkError, {}, walk_error(listing.folder, errno), {}, false});
                break;
            }
            const std::string_view name = listed.name;
            if (step == ListStep::StatError) {
                listing.entries.push_back(
                    {Found::Kind::WalkError, {}, walk_error(tree_child_path(listing.folder, name), errno), {}, false});
                continue;
            }
            const unsigned char type = listed.type;
            struct ::stat& st = listed.st;
            if (type == DT_LNK || (type != DT_DIR && type != DT_REG)) {
                std::string relative = top ? std::string(name) : relative_folder + "/" + std::string(name);
                listing.entries.push_back(
                    {type == DT_LNK ? Found::Kind::Link : Found::Kind::Other, {}, std::move(relative), {}, false});
                continue;
            }
            TreePath key = tree_child_path(listing.folder, name);
            // The key ends with the relative path (the folder's key ends with the folder's): a view
            // of it saves making that text once per file.
            const std::size_t relative_size = (top ? 0 : relative_folder.size() + 1) + name.size();
            if (!storable_name(name)) {
                listing.entries.push_back({Found::Kind::BadName, std::move(key), {}, {}, false});
                continue;
            }
            if (type == DT_DIR) {
                std::string relative = key.substr(key.size() - relative_size);
                tasks.run([this, &tasks, key, relative = std::move(relative)] { list(tasks, key, relative); });
                listing.entries.push_back({Found::Kind::Folder, std::move(key), {}, std::string(name), false});
                continue;
            }
            Found file{Found::Kind::File, std::move(key), {}, std::string(name), false};
            // A view of the key where it lives now (a short text does not move with its string).
            const std::string_view relative = std::string_view(file.key).substr(file.key.size() - relative_size);
            if (hash_every_file_) {
                file.kind = Found::Kind::Racy;
            } else if (auto found = index_.find(relative); found != index_.end()) {
                // An entry that no longer vouches for its id (a switch was about to change the file)
                // leaves the decision to the content.
                if (found->second.status != DiffStatus::Unchanged) {
                    file.kind = Found::Kind::Racy;
                } else if ((listed.have_stat || ::fstatat(dir_fd, listed.name.data(), &st, 0) == 0) &&
                           unchanged(found->second, st)) {
                    // A file modified in the second the index was written may have changed again
                    // within that second without changing its size: its recorded id cannot be
                    // trusted, so its content decides.
                    if (modification_second(st) >= index_second_) {
                        file.kind = Found::Kind::Racy;
                    } else {
                        file.detail = id_to_hex(found->second.hash);
                        file.has_id = true;
                        file.stamp = FileStamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim};
                    }
                }
            }
            listing.entries.push_back(std::move(file));
        }
        ::closedir(dir);
        listings_.push_back(std::move(listing));
    }

    // A name that no tree text can hold stops the scan, unless the ignore rules leave it out anyway:
    // then it is simply not recorded (a folder with its contents). Rules match such a name with
    // each undecodable byte read as U+FFFD, so "*.bak" still covers a file whose name is not UTF-8.
    Status check_unrecordable(const std::vector<TreePath>& unrecordable) const {
        if (unrecordable.empty()) return {};
        const IgnoreRules rules = load_ignore_rules(repo_);
        for (const TreePath& path : unrecordable) {
            if (is_ignored(repo_, text::lossy_utf8(path), rules)) {
                KARVO_DEBUG(kObjectTarget, "ignored path cannot be recorded, skip: {}", text::quoted(path));
                continue;
            }
            KARVO_ERROR(kObjectTarget, "invalid tree path: {}", text::quoted(path));
            return fail(ErrorCase::InvalidTreePath);
        }
        return {};
    }

    // Hashes the racily clean files (normally none or a handful) in parallel, without storing them.
    void settle_racy_files(TreeMap& map, const std::vector<TreePath>& racy) const {
        const auto objects = paths::objects_dir(repo_);
        std::vector<std::optional<std::string>> ids(racy.size());
        oneapi::tbb::parallel_for(std::size_t{0}, racy.size(), [&](std::size_t i) {
            if (auto hashed = hash_object(racy[i], kBlob, false, objects)) ids[i] = id_to_hex(hashed->id);
        });
        for (std::size_t i = 0; i < racy.size(); ++i) map.blobs[racy[i]].hash = std::move(ids[i]);
    }

    static std::string walk_error(const TreePath& path, int code) {
        return fmt::format("IO error for operation on {}: {}", text::lossy_utf8(path), os_error_text(code));
    }

    const Repository& repo_;
    const IndexMap& index_;
    std::int64_t index_second_;
    bool hash_every_file_;
    oneapi::tbb::concurrent_vector<Listing> listings_;
};

}  // namespace

Result<TreeMap> scan_workdir(const Repository& repo) { return scan_workdir(repo, nullptr); }

Result<TreeMap> scan_workdir(const Repository& repo, const std::function<void()>& meanwhile) {
    auto index = read_index_file(repo);
    if (!index) {
        // The index only saves reading unchanged files again; a damaged or missing one must not
        // block the project. The next commit or switch writes a new one.
        KARVO_WARN(kIndexTarget, "index dropped, every file is hashed: {}", index.error().diagnostic());
        return Scanner(repo, IndexMap{}, INT64_MIN, true).run(meanwhile);
    }
    struct ::stat index_stat {};
    const std::int64_t index_second =
        ::stat(paths::index_path(repo).c_str(), &index_stat) == 0 ? modification_second(index_stat) : INT64_MIN;
    const IndexMap lookup = entries_to_map(std::move(index->entries));
    std::vector<Entry>().swap(index->entries);  // emptied by the move, but still holding its room
    return Scanner(repo, lookup, index_second, false).run(meanwhile);
}

bool entry_unchanged(const Entry& entry, const std::filesystem::path& workdir) {
    const std::filesystem::path full = workdir / entry.path;
    struct ::stat st {};
    if (::stat(full.c_str(), &st) != 0) return false;
    return unchanged(entry, st);
}

}  // namespace karvo
