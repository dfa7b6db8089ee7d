#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <oneapi/tbb/parallel_for.h>

#include "karvo/logging.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "karvo/text.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

constexpr const char* kObjectTarget = "karvo::karvo_lib::object";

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

struct PendingFolder {
    TreePath key;       // full path as the map keys it
    std::string relative;  // below the work directory, "/" between names; "" for the work directory
};

class Scanner {
public:
    Scanner(const Repository& repo, IndexMap index, std::int64_t index_second)
        : repo_(repo), index_(std::move(index)), index_second_(index_second) {}

    Result<TreeMap> run() {
        const TreePath root = repo_.workdir.string();
        const auto root_name = path_text::file_name(root);
        map_.trees[root] = ObjectRecord{std::string(root_name ? *root_name : std::string_view(root)), std::nullopt};
        std::vector<PendingFolder> stack;
        stack.push_back({root, ""});
        while (!stack.empty()) {
            PendingFolder folder = std::move(stack.back());
            stack.pop_back();
            if (auto s = list(folder, stack); !s) return std::unexpected(std::move(s.error()));
        }
        settle_racy_files();
        return std::move(map_);
    }

private:
    Status list(const PendingFolder& folder, std::vector<PendingFolder>& stack) {
        // Opening by full path follows a link only for the work directory itself: every folder
        // below it was found as a real folder by its listing.
        DIR* dir = ::opendir(folder.key.c_str());
        if (dir == nullptr) {
            walk_error(folder.key, errno);
            return {};
        }
        const int dir_fd = ::dirfd(dir);
        const bool top = folder.relative.empty();
        for (;;) {
            errno = 0;
            const dirent* d = ::readdir(dir);
            if (d == nullptr) {
                if (errno != 0) walk_error(folder.key, errno);
                break;
            }
            const std::string_view name = d->d_name;
            if (name == "." || name == "..") continue;
            if (top && (name == ".karvo" || name == ".tembrivol")) continue;

            unsigned char type = d->d_type;
            struct ::stat st{};
            bool have_stat = false;
            if (type == DT_UNKNOWN) {
                if (::fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    walk_error(tree_child_path(folder.key, name), errno);
                    continue;
                }
                have_stat = true;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
            }
            std::string relative = top ? std::string(name) : folder.relative + "/" + std::string(name);
            if (type == DT_LNK) {
                KARVO_DEBUG(kObjectTarget, "symlink: {}, skip", text::lossy_utf8(relative));
                continue;
            }
            if (type != DT_DIR && type != DT_REG) {
                KARVO_DEBUG(kObjectTarget, "other: {}, skip", text::lossy_utf8(relative));
                continue;
            }
            TreePath key = tree_child_path(folder.key, name);
            if (!storable_name(name)) {
                KARVO_ERROR(kObjectTarget, "invalid tree path: {}", text::quoted(key));
                ::closedir(dir);
                return fail(ErrorCase::InvalidTreePath);
            }
            map_.children[folder.key].insert(key);
            if (type == DT_DIR) {
                map_.trees.insert_or_assign(key, ObjectRecord{std::string(name), std::nullopt});
                stack.push_back({std::move(key), std::move(relative)});
                continue;
            }
            std::optional<std::string> id;
            if (auto found = index_.find(std::string_view(relative)); found != index_.end()) {
                // Links are followed here, as a file's own metadata is what the index recorded.
                if (have_stat || ::fstatat(dir_fd, d->d_name, &st, 0) == 0) {
                    if (unchanged(found->second, st)) {
                        // A file modified in the second the index was written may have changed
                        // again within that second without changing its size: its recorded id
                        // cannot be trusted, so its content decides.
                        if (modification_second(st) >= index_second_) racy_.push_back(key);
                        else id = id_to_hex(found->second.hash);
                    }
                }
            }
            map_.blobs.insert_or_assign(std::move(key), ObjectRecord{std::string(name), std::move(id)});
        }
        ::closedir(dir);
        return {};
    }

    // Hashes the racily clean files (normally none or a handful) in parallel, without storing them.
    void settle_racy_files() {
        const auto objects = paths::objects_dir(repo_);
        std::vector<std::optional<std::string>> ids(racy_.size());
        oneapi::tbb::parallel_for(std::size_t{0}, racy_.size(), [&](std::size_t i) {
            if (auto hashed = hash_object(racy_[i], kBlob, false, objects)) ids[i] = id_to_hex(hashed->id);
        });
        for (std::size_t i = 0; i < racy_.size(); ++i) map_.blobs[racy_[i]].hash = std::move(ids[i]);
    }

    static void walk_error(const TreePath& path, int code) {
        KARVO_ERROR(kObjectTarget, "Error while walking dir: IO error for operation on {}: {} (os error {})",
                    text::lossy_utf8(path), std::strerror(code), code);
    }

    const Repository& repo_;
    IndexMap index_;
    std::int64_t index_second_;
    std::vector<TreePath> racy_;
    TreeMap map_;
};

}  // namespace

Result<TreeMap> scan_workdir(const Repository& repo) {
    auto index = read_index_file(repo);
    if (!index) return std::unexpected(std::move(index.error()));
    struct ::stat index_stat{};
    const std::int64_t index_second =
        ::stat(paths::index_path(repo).c_str(), &index_stat) == 0 ? modification_second(index_stat) : INT64_MIN;
    return Scanner(repo, entries_to_map(std::move(index->entries)), index_second).run();
}

bool entry_unchanged(const Entry& entry, const std::filesystem::path& workdir) {
    const std::filesystem::path full = workdir / entry.path;
    struct ::stat st{};
    if (::stat(full.c_str(), &st) != 0) return false;
    return unchanged(entry, st);
}

}  // namespace karvo
