#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "base/text.hpp"
#include "index/index_reader.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/tree.hpp"
#include "scan/listed_name.hpp"
#include "status/clean_tree.hpp"
#include "utils/file_io.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

// A whole file read into memory whose pages are made in one call: the index holds about 200 bytes
// per file of the tree, and taking a fresh page at a time cost a tenth of a clean tree's check.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path) {
        auto file = file_io::open_file(path, O_RDONLY | O_CLOEXEC);
        struct ::stat st {};
        if (!file || ::fstat(file->get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        // One byte more than the size taken: filling it means the file grew, and then the full
        // reader decides.
        capacity_ = static_cast<std::size_t>(st.st_size) + 1;
        modification_second_ = st.st_mtim.tv_sec;
        void* data =
            ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data == MAP_FAILED) return;
        data_ = static_cast<char*>(data);
        std::size_t length = 0;
        while (length < capacity_) {
            const ssize_t n = ::read(file->get(), data_ + length, capacity_ - length);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;
            if (n == 0) {
                text_ = std::string_view(data_, length);
                read_ = true;
                return;
            }
            length += static_cast<std::size_t>(n);
        }
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (data_ != nullptr) ::munmap(data_, capacity_);
    }
    bool read() const { return read_; }
    std::string_view text() const { return text_; }
    // Of the file that was read, even when another has been renamed over it since.
    std::int64_t modification_second() const { return modification_second_; }

private:
    std::int64_t modification_second_ = 0;
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::string_view text_;
    bool read_ = false;
};

// The index by relative path, a later entry of the same path replacing an earlier (as the scan's
// lookup map does). Only an index in the form the library writes it is read; `valid` is false for
// any other text, which is the full status's to read and report.
class IndexSlots {
public:
    // Built in place and never moved: the entries view the text kept here.
    explicit IndexSlots(const std::filesystem::path& path) : file_(path) {
        if (!file_.read()) return;
        auto entries = parse_canonical_index_views(file_.text());
        if (!entries) return;
        entries_ = std::move(*entries);
        slots_.reserve(entries_.size());
        for (std::uint32_t i = 0; i < entries_.size(); ++i) slots_.insert_or_assign(entries_[i].path, i);
        valid_ = true;
    }
    IndexSlots(const IndexSlots&) = delete;
    IndexSlots& operator=(const IndexSlots&) = delete;

    bool valid() const { return valid_; }
    std::int64_t modification_second() const { return file_.modification_second(); }

    // The entry of a relative path, or null.
    const EntryView* find(std::string_view path) const {
        const auto found = slots_.find(path);
        return found == slots_.end() ? nullptr : &entries_[found->second];
    }

private:
    FileBytes file_;
    bool valid_ = false;
    std::vector<EntryView> entries_;
    absl::flat_hash_map<std::string_view, std::uint32_t> slots_;
};

// A stored id text equal to the id's 64 lower-case hex digits.
bool same_id(std::string_view text, const ObjectId& id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    if (text.size() != id.size() * 2) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (text[2 * i] != kDigits[id[i] >> 4] || text[2 * i + 1] != kDigits[id[i] & 15]) return false;
    }
    return true;
}

// The relative path of `name` in `folder` ("" is the work directory), made in `out`.
void relative_child(std::string& out, std::string_view folder, std::string_view name) {
    out.assign(folder);
    if (!out.empty()) out += '/';
    out += name;
}

// One stored folder of the commit: its relative path and records.
struct CommitFolder {
    std::string relative;
    TreeEntries entries;
};

// The record named `name` in a folder's records, which a tree text keeps in name order; none when
// it is not there (or the records are out of order: then the full status decides).
const ObjectRecord* find_record(const std::vector<ObjectRecord>& records, std::string_view name) {
    const auto found = std::lower_bound(records.begin(), records.end(), name,
                                        [](const ObjectRecord& r, std::string_view n) { return r.name < n; });
    return found != records.end() && found->name == name ? &*found : nullptr;
}

// The ids of a folder's ancestors, shared by the tasks below it: a stored tree that contains
// itself (only a damaged store holds one) must not send the walk round for ever.
struct Ancestor {
    std::string id;
    std::shared_ptr<const Ancestor> parent;
};

class CleanTreeCheck {
public:
    CleanTreeCheck(const Repository& repo, std::string_view tree_id)
        : repo_(repo), objects_(paths::objects_dir(repo)), tree_id_(tree_id) {}

    bool run() {
        const std::string root = repo_.workdir.string();
        const auto root_name = path_text::file_name(root);
        if (!root_name || !text::is_valid_utf8(*root_name)) return false;

        // The commit's trees are read on the pool while this thread reads the index; then each
        // folder is listed beside its stored tree.
        oneapi::tbb::task_group tasks;
        tasks.run([this, &tasks] { read_commit_folder(tasks, "", tree_id_, nullptr); });
        std::optional<IndexSlots> index;
        if (!index.emplace(paths::index_path(repo_)).valid()) give_up();
        tasks.wait();
        if (gave_up()) return false;
        index_second_ = index->modification_second();
        index_ = &*index;
        for (const CommitFolder& folder : commit_folders_) committed_.insert_or_assign(folder.relative, &folder);
        tasks.run([this, &tasks, root] { list_folder(tasks, root, ""); });
        tasks.wait();
        return !gave_up() && all_unrecorded_ignored();
    }

private:
    void give_up() { unsure_.store(true, std::memory_order_relaxed); }
    bool gave_up() const { return unsure_.load(std::memory_order_relaxed); }

    void read_commit_folder(oneapi::tbb::task_group& tasks, std::string relative, std::string id,
                            std::shared_ptr<const Ancestor> ancestors) {
        if (gave_up()) return;
        for (const Ancestor* a = ancestors.get(); a != nullptr; a = a->parent.get()) {
            if (a->id == id) return give_up();
        }
        auto entries = read_tree_object(objects_, id);
        if (!entries) return give_up();
        auto self = std::make_shared<const Ancestor>(Ancestor{std::move(id), std::move(ancestors)});
        for (const ObjectRecord& sub : entries->trees) {
            std::string child;
            relative_child(child, relative, sub.name);
            tasks.run([this, &tasks, child = std::move(child), sub_id = sub.hash.value_or(""), self] {
                read_commit_folder(tasks, child, sub_id, self);
            });
        }
        commit_folders_.push_back(CommitFolder{std::move(relative), std::move(*entries)});
    }

    // Lists one folder as the scan would and checks what it records against the folder's stored
    // tree, giving up at the first difference or at anything the scan would not take as an
    // unchanged, recorded path. A folder or file the commit does not have is noted for the ignore
    // rules (a new folder with all it holds); `stored` is false inside such a folder.
    void list_folder(oneapi::tbb::task_group& tasks, const std::string& folder, const std::string& relative_folder,
                     bool stored = true) {
        if (gave_up()) return;
        static const TreeEntries kNothingStored;
        const TreeEntries* records = &kNothingStored;
        if (stored) {
            const auto found = committed_.find(relative_folder);
            if (found == committed_.end()) return give_up();
            records = &found->second->entries;
        }
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return give_up();
        const int dir_fd = ::dirfd(dir);
        const bool top = relative_folder.empty();
        std::size_t recorded = 0;
        std::string relative;
        ListedName listed;
        for (;;) {
            const ListStep step = next_listed_name(dir, top, listed);
            if (step == ListStep::End) break;
            if (step != ListStep::Name) {
                give_up();
                break;
            }
            const std::string_view name = listed.name;
            const unsigned char type = listed.type;
            struct ::stat& st = listed.st;
            if (type != DT_DIR && type != DT_REG) continue;  // links and the rest are never recorded
            if (!text::is_valid_utf8(name) || name.find_first_of("\r\n") != std::string_view::npos) {
                give_up();
                break;
            }
            relative_child(relative, relative_folder, name);
            const bool is_folder = type == DT_DIR;
            const ObjectRecord* record = find_record(is_folder ? records->trees : records->blobs, name);
            if (record == nullptr) {
                // Stored as the other kind: a change the full comparison must classify.
                if (find_record(is_folder ? records->blobs : records->trees, name) != nullptr) {
                    give_up();
                    break;
                }
                unrecorded_.push_back(tree_child_path(folder, name));
                if (is_folder) {
                    tasks.run([this, &tasks, full = tree_child_path(folder, name), relative] {
                        list_folder(tasks, full, relative, false);
                    });
                }
                continue;
            }
            ++recorded;
            if (is_folder) {
                tasks.run([this, &tasks, full = tree_child_path(folder, name), relative] {
                    list_folder(tasks, full, relative);
                });
                continue;
            }
            const EntryView* entry = index_->find(relative);
            if (entry == nullptr || entry->is_dir || entry->status != DiffStatus::Unchanged ||
                (!listed.have_stat && ::fstatat(dir_fd, listed.name.data(), &st, 0) != 0) || !vouches(*entry, st) ||
                !same_id(record->hash.value_or(""), entry->hash)) {
                give_up();
                break;
            }
        }
        ::closedir(dir);
        // Every record was found (names in a folder are distinct, so a stored name given twice, or a
        // name stored as both a folder and a file, leaves one record unfound).
        if (recorded != records->trees.size() + records->blobs.size()) give_up();
    }

    // The paths only the work directory has would all be Added, and each is left out of the answer
    // only when an ignore rule covers it. The rules are loaded only when there are such paths.
    bool all_unrecorded_ignored() const {
        if (unrecorded_.empty()) return true;
        const IgnoreRules rules = load_ignore_rules(repo_);
        return std::all_of(unrecorded_.begin(), unrecorded_.end(),
                           [&](const TreePath& path) { return is_ignored(repo_, path, rules); });
    }

    // The entry's id stands for the file: same size and modification second, and modified before
    // the second the index was written (a file changed again within that second may keep its size).
    bool vouches(const EntryView& entry, const struct ::stat& st) const {
        const std::int64_t entry_second =
            std::chrono::floor<std::chrono::seconds>(entry.mtime).time_since_epoch().count();
        return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == entry.size &&
               st.st_mtim.tv_sec == entry_second && st.st_mtim.tv_sec < index_second_;
    }

    const Repository& repo_;
    const std::filesystem::path objects_;
    const std::string tree_id_;
    IndexSlots* index_ = nullptr;
    std::int64_t index_second_ = INT64_MIN;
    std::atomic<bool> unsure_{false};
    oneapi::tbb::concurrent_vector<CommitFolder> commit_folders_;
    // The stored folders by relative path, made once all are read.
    absl::flat_hash_map<std::string_view, const CommitFolder*> committed_;
    // Full paths of the folders and files the commit does not have.
    oneapi::tbb::concurrent_vector<TreePath> unrecorded_;
};

}  // namespace

bool workdir_provably_clean(const Repository& repo, std::string_view tree_id) {
    // A switch's record of withdrawn entries means some entries no longer vouch for their files;
    // which ones is the full status's to read (and to report, if the record is damaged).
    struct stat record;
    if (::lstat(paths::index_withdrawals_path(repo).c_str(), &record) == 0 || errno != ENOENT) return false;
    return CleanTreeCheck(repo, tree_id).run();
}

}  // namespace karvo
