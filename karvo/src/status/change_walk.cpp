#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "base/text.hpp"
#include "index/index_reader.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/tree.hpp"
#include "object/tree_text.hpp"
#include "scan/listed_name.hpp"
#include "status/change_walk.hpp"
#include "status/index_by_folder.hpp"
#include "utils/path_text.hpp"

namespace karvo {
namespace {

// The two lower-case hex digits of every byte value.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char kDigits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 15]};
    return pairs;
}();

// A stored id text equal to the id's 64 lower-case hex digits. Asked once for every unchanged file.
bool same_id(std::string_view text, const ObjectId& id) {
    char hex[2 * std::tuple_size_v<ObjectId>];
    if (text.size() != sizeof hex) return false;
    for (std::size_t i = 0; i < id.size(); ++i) std::memcpy(hex + 2 * i, kHexPairs[id[i]].data(), 2);
    return std::memcmp(hex, text.data(), sizeof hex) == 0;
}

// The relative path of `name` in `folder` ("" is the work directory), made in `out`.
void relative_child(std::string& out, std::string_view folder, std::string_view name) {
    out.assign(folder);
    if (!out.empty()) out += '/';
    out += name;
}

// The folder of a relative path ("" for a name in the work directory).
std::string_view relative_parent(std::string_view relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

// One stored folder of the commit: its relative path, id and records.
struct CommitFolder {
    std::string relative;
    std::string id;
    TreeEntries entries;
};

constexpr std::size_t kNotStored = static_cast<std::size_t>(-1);

// The place of the record named `name` among records kept in name order, or kNotStored.
std::size_t find_record(const std::vector<ObjectRecord>& records, std::string_view name) {
    const auto found = std::lower_bound(records.begin(), records.end(), name,
                                        [](const ObjectRecord& r, std::string_view n) { return r.name < n; });
    return found != records.end() && found->name == name ? static_cast<std::size_t>(found - records.begin())
                                                         : kNotStored;
}

// Records the writer could have written: each group in strictly increasing name order (so a name
// is stored once) and no name both a subfolder and a file. Any other tree is the full comparison's.
bool in_name_order(const TreeEntries& entries) {
    const auto increasing = [](const std::vector<ObjectRecord>& records) {
        return std::adjacent_find(records.begin(), records.end(), [](const ObjectRecord& a, const ObjectRecord& b) {
                   return !(a.name < b.name);
               }) == records.end();
    };
    if (!increasing(entries.trees) || !increasing(entries.blobs)) return false;
    auto t = entries.trees.begin();
    auto b = entries.blobs.begin();
    while (t != entries.trees.end() && b != entries.blobs.end()) {
        if (t->name == b->name) return false;
        if (t->name < b->name)
            ++t;
        else
            ++b;
    }
    return true;
}

// The ids of a folder's ancestors, shared by the tasks below it: a stored tree that contains
// itself (only a damaged store holds one) must not send the walk round for ever.
struct Ancestor {
    std::string id;
    std::shared_ptr<const Ancestor> parent;
};

// A file as the scan records it.
struct WalkedFile {
    std::string name;
    std::optional<std::string> id;
    std::optional<FileStamp> stamp;
};

// A file whose id only its content can tell (modified in the second the index was written, or its
// entry withdrawn by a switch).
struct RacyFile {
    TreePath key;
    const ObjectRecord* stored;  // the committed file of the same name, or null
    std::size_t file;            // its place in the folder's `files`
};

// What the listing of one folder found.
struct WalkedFolder {
    TreePath key;
    std::string relative;
    const CommitFolder* stored = nullptr;
    // Its own entries are the stored ones: the same subfolder and file names, every file with the
    // stored id. Racy files settle it afterwards.
    bool same = false;
    std::vector<std::string> subfolders;  // names, with the map
    std::vector<WalkedFile> files;        // with the map
    std::vector<RacyFile> racy;
    std::vector<std::pair<TreePath, DiffStatus>> changes;
    std::vector<TreePath> rule_files;  // its ".karvoignore", if it holds one
};

class ChangeWalk {
public:
    ChangeWalk(const Repository& repo, std::string_view tree_id, bool with_map)
        : repo_(repo), objects_(paths::objects_dir(repo)), tree_id_(tree_id), with_map_(with_map) {}

    std::optional<WalkedChanges> run() {
        const std::string root = repo_.workdir.string();
        const auto root_name = path_text::file_name(root);
        if (!root_name || !text::is_valid_utf8(*root_name)) return std::nullopt;

        // The commit's trees are read on the pool while this thread reads the index; then each
        // folder is listed beside its stored tree.
        oneapi::tbb::task_group tasks;
        tasks.run([this, &tasks] { read_commit_folder(tasks, "", tree_id_, nullptr); });
        std::optional<IndexByFolder> index;
        if (!index.emplace(paths::index_path(repo_)).valid()) give_up();
        tasks.wait();
        if (gave_up()) return std::nullopt;
        index_second_ = index->modification_second();
        index_ = &*index;
        committed_.reserve(commit_folders_.size());
        for (const CommitFolder& folder : commit_folders_) committed_.insert_or_assign(folder.relative, &folder);
        const CommitFolder* stored_root = committed_.at("");
        tasks.run([this, &tasks, root, stored_root] { list_folder(tasks, root, "", stored_root); });
        tasks.wait();
        if (gave_up()) return std::nullopt;
        settle_racy_files();
        // The index is all read: the map below should not be built beside its text and entries.
        index_ = nullptr;
        index.reset();

        WalkedChanges walked;
        for (WalkedFolder& folder : folders_) {
            for (auto& [path, status] : folder.changes) walked.changes.insert_or_assign(std::move(path), status);
            for (TreePath& rule_file : folder.rule_files) walked.rule_files.emplace_back(std::move(rule_file));
        }
        // A clean tree's check reads no rules: it need not look for the rest of them either.
        if (with_map_ || !walked.changes.empty()) {
            for (auto& rule_file : find_unlisted_ignore_files(repo_)) walked.rule_files.push_back(std::move(rule_file));
        }
        if (with_map_) walked.workdir = make_map(root, std::string(*root_name));
        return walked;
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
        if (!entries || !in_name_order(*entries)) return give_up();
        auto self = std::make_shared<const Ancestor>(Ancestor{id, std::move(ancestors)});
        for (const ObjectRecord& sub : entries->trees) {
            std::string child;
            relative_child(child, relative, sub.name);
            tasks.run([this, &tasks, child = std::move(child), sub_id = sub.hash.value_or(""), self] {
                read_commit_folder(tasks, child, sub_id, self);
            });
        }
        commit_folders_.push_back(CommitFolder{std::move(relative), std::move(id), std::move(*entries)});
    }

    // Lists one folder as the scan would and classifies each name against the folder's stored
    // records (`stored` is null inside a folder the commit does not have). A name stored as the
    // other kind is, as in the full comparison, a new file or folder beside a deleted one, and a
    // stored folder that is gone takes everything stored below it along.
    void list_folder(oneapi::tbb::task_group& tasks, const TreePath& key, const std::string& relative,
                     const CommitFolder* stored) {
        if (gave_up()) return;
        static const TreeEntries kNothingStored;
        const TreeEntries& records = stored != nullptr ? stored->entries : kNothingStored;
        DIR* dir = ::opendir(key.c_str());
        if (dir == nullptr) return give_up();
        const int dir_fd = ::dirfd(dir);
        WalkedFolder out{key, relative, stored, stored != nullptr, {}, {}, {}, {}, {}};
        std::vector<char> tree_seen(records.trees.size()), blob_seen(records.blobs.size());
        const FolderEntries index_entries = index_->folder(relative);
        std::string child_relative;
        ListedName listed;
        for (;;) {
            const ListStep step = next_listed_name(dir, relative.empty(), listed);
            if (step == ListStep::End) break;
            if (step != ListStep::Name) {
                give_up();
                break;
            }
            const std::string_view name = listed.name;
            if (listed.type != DT_DIR && listed.type != DT_REG) continue;  // links and the rest are never recorded
            if (!text::is_valid_utf8(name) || tree_text::has_line_break(name)) {
                give_up();
                break;
            }
            // Made only where a change or a task needs them: a clean file needs no full path.
            const auto child_key = [&key, name] { return tree_child_path(key, name); };
            // Looked up as the other kind only when not stored as its own.
            const bool is_folder = listed.type == DT_DIR;
            std::size_t as_tree = is_folder ? find_record(records.trees, name) : kNotStored;
            std::size_t as_blob = is_folder ? kNotStored : find_record(records.blobs, name);
            if (is_folder && as_tree == kNotStored) as_blob = find_record(records.blobs, name);
            if (!is_folder && as_blob == kNotStored) as_tree = find_record(records.trees, name);
            if (is_folder || as_tree != kNotStored) relative_child(child_relative, relative, name);
            if (is_folder) {
                const CommitFolder* child_stored = nullptr;
                if (as_tree != kNotStored) {
                    tree_seen[as_tree] = 1;
                    const auto found = committed_.find(child_relative);
                    if (found == committed_.end()) {
                        give_up();
                        break;
                    }
                    child_stored = found->second;
                } else {
                    out.same = false;
                    if (as_blob != kNotStored) blob_seen[as_blob] = 1;
                    out.changes.emplace_back(child_key(),
                                             as_blob != kNotStored ? DiffStatus::Deleted : DiffStatus::Added);
                }
                if (with_map_) out.subfolders.emplace_back(name);
                tasks.run([this, &tasks, folder_key = child_key(), child_relative, child_stored] {
                    list_folder(tasks, folder_key, child_relative, child_stored);
                });
                continue;
            }
            if (name == kRuleFileName) out.rule_files.push_back(child_key());
            const ObjectRecord* stored_file = as_blob != kNotStored ? &records.blobs[as_blob] : nullptr;
            if (stored_file != nullptr) {
                blob_seen[as_blob] = 1;
            } else {
                out.same = false;
                out.changes.emplace_back(child_key(), DiffStatus::Added);
                if (as_tree != kNotStored) {
                    tree_seen[as_tree] = 1;
                    if (!add_stored_contents(out.changes, child_key(), child_relative)) {
                        give_up();
                        break;
                    }
                }
            }
            // What the scan takes from the index: its id when size and second still match, unless
            // the file was modified in the second the index was written (it may have changed again
            // within that second without changing its size) or a switch withdrew the entry.
            bool racy = false;
            std::optional<std::string> id;
            std::optional<FileStamp> stamp;
            const EntryView* entry = index_entries.find(name, name_hash(name));
            struct ::stat& st = listed.st;
            if (entry != nullptr) {
                if (entry->status != DiffStatus::Unchanged) {
                    racy = true;
                } else if ((listed.have_stat || ::fstatat(dir_fd, listed.name.data(), &st, 0) == 0) &&
                           same_size_and_second(*entry, st)) {
                    if (st.st_mtim.tv_sec >= index_second_) {
                        racy = true;
                    } else {
                        if (with_map_) id = id_to_hex(entry->hash);
                        stamp = FileStamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim};
                    }
                }
            }
            if (racy) {
                if (stored_file != nullptr || with_map_)
                    out.racy.push_back(RacyFile{child_key(), stored_file, out.files.size()});
            } else if (stored_file != nullptr &&
                       !(stamp && stored_file->hash && same_id(*stored_file->hash, entry->hash))) {
                out.same = false;
                out.changes.emplace_back(child_key(), DiffStatus::Modified);
            }
            if (with_map_) out.files.push_back(WalkedFile{std::string(name), std::move(id), stamp});
        }
        ::closedir(dir);
        if (gave_up()) return;
        for (std::size_t i = 0; i < records.trees.size(); ++i) {
            if (tree_seen[i]) continue;
            out.same = false;
            std::string gone_relative;
            relative_child(gone_relative, relative, records.trees[i].name);
            TreePath gone = tree_child_path(key, records.trees[i].name);
            if (!add_stored_contents(out.changes, gone, gone_relative)) return give_up();
            out.changes.emplace_back(std::move(gone), DiffStatus::Deleted);
        }
        for (std::size_t i = 0; i < records.blobs.size(); ++i) {
            if (blob_seen[i]) continue;
            out.same = false;
            out.changes.emplace_back(tree_child_path(key, records.blobs[i].name), DiffStatus::Deleted);
        }
        folders_.push_back(std::move(out));
    }

    // Everything stored below the committed folder `relative` (whose key is `key`), as Deleted.
    bool add_stored_contents(std::vector<std::pair<TreePath, DiffStatus>>& changes, const TreePath& key,
                             const std::string& relative) const {
        std::vector<std::pair<TreePath, std::string>> pending{{key, relative}};
        while (!pending.empty()) {
            auto [folder_key, folder_relative] = std::move(pending.back());
            pending.pop_back();
            const auto found = committed_.find(folder_relative);
            if (found == committed_.end()) return false;
            for (const ObjectRecord& sub : found->second->entries.trees) {
                TreePath sub_key = tree_child_path(folder_key, sub.name);
                changes.emplace_back(sub_key, DiffStatus::Deleted);
                std::string sub_relative;
                relative_child(sub_relative, folder_relative, sub.name);
                pending.emplace_back(std::move(sub_key), std::move(sub_relative));
            }
            for (const ObjectRecord& file : found->second->entries.blobs) {
                changes.emplace_back(tree_child_path(folder_key, file.name), DiffStatus::Deleted);
            }
        }
        return true;
    }

    static bool same_size_and_second(const EntryView& entry, const struct ::stat& st) {
        const std::int64_t entry_second =
            std::chrono::floor<std::chrono::seconds>(entry.mtime).time_since_epoch().count();
        return !S_ISDIR(st.st_mode) && st.st_mtim.tv_sec == entry_second &&
               static_cast<std::uint64_t>(st.st_size) == entry.size;
    }

    // Hashes the racily clean files (normally none or a handful) in parallel, without storing them.
    void settle_racy_files() {
        std::vector<std::pair<WalkedFolder*, RacyFile*>> racy;
        for (WalkedFolder& folder : folders_) {
            for (RacyFile& file : folder.racy) racy.emplace_back(&folder, &file);
        }
        std::vector<std::optional<std::string>> ids(racy.size());
        oneapi::tbb::parallel_for(std::size_t{0}, racy.size(), [&](std::size_t i) {
            if (auto hashed = hash_object(racy[i].second->key, kBlob, false, objects_)) ids[i] = id_to_hex(hashed->id);
        });
        for (std::size_t i = 0; i < racy.size(); ++i) {
            auto& [folder, file] = racy[i];
            if (file->stored != nullptr && ids[i] != file->stored->hash) {
                folder->same = false;
                folder->changes.emplace_back(file->key, DiffStatus::Modified);
            }
            if (with_map_) folder->files[file->file].id = std::move(ids[i]);
        }
    }

    // The scan's map, every folder that holds exactly its stored tree (below it as well) carrying
    // that tree's id. Such a folder is not written again, so its set of children, which only the
    // writing of a tree reads, is not made.
    TreeMap make_map(const TreePath& root, std::string root_name) {
        absl::flat_hash_map<const WalkedFolder*, std::string> unchanged;
        for (auto& [folder, id] : unchanged_folders()) unchanged.emplace(folder, std::move(id));
        // The stored trees are no longer asked (each folder's `stored` dangles from here on): the
        // map below should not be built beside their records either.
        committed_.clear();
        commit_folders_.clear();
        commit_folders_.shrink_to_fit();
        // The full paths and each folder's set of children are made on the pool; only the inserts
        // into the three maps run on this thread.
        struct FolderPaths {
            std::vector<TreePath> subfolders, files;
            PathSet children;
        };
        std::vector<FolderPaths> made(folders_.size());
        oneapi::tbb::parallel_for(std::size_t{0}, folders_.size(), [&](std::size_t i) {
            const WalkedFolder& folder = folders_[i];
            FolderPaths& paths = made[i];
            const bool written = !unchanged.contains(&folder);
            paths.subfolders.reserve(folder.subfolders.size());
            paths.files.reserve(folder.files.size());
            if (written) paths.children.reserve(folder.subfolders.size() + folder.files.size());
            for (const std::string& name : folder.subfolders) {
                const TreePath& path = paths.subfolders.emplace_back(tree_child_path(folder.key, name));
                if (written) paths.children.insert(path);
            }
            for (const WalkedFile& file : folder.files) {
                const TreePath& path = paths.files.emplace_back(tree_child_path(folder.key, file.name));
                if (written) paths.children.insert(path);
            }
        });
        TreeMap map;
        std::size_t files = 0, folders = 0;
        for (const FolderPaths& paths : made) files += paths.files.size(), folders += paths.subfolders.size();
        map.blobs.reserve(files);
        map.trees.reserve(folders + 1);
        map.children.reserve(folders_.size() - unchanged.size());
        map.trees[root] = ObjectRecord{std::move(root_name), std::nullopt};
        for (std::size_t i = 0; i < folders_.size(); ++i) {
            WalkedFolder& folder = folders_[i];
            FolderPaths& paths = made[i];
            for (std::size_t j = 0; j < paths.subfolders.size(); ++j) {
                map.trees.insert_or_assign(std::move(paths.subfolders[j]),
                                           ObjectRecord{std::move(folder.subfolders[j]), std::nullopt});
            }
            for (std::size_t j = 0; j < paths.files.size(); ++j) {
                WalkedFile& file = folder.files[j];
                map.blobs.insert_or_assign(std::move(paths.files[j]),
                                           ObjectRecord{std::move(file.name), std::move(file.id), file.stamp});
            }
            if (!paths.children.empty()) map.children.insert_or_assign(folder.key, std::move(paths.children));
        }
        for (auto& [folder, id] : unchanged) map.trees.at(folder->key).hash = std::move(id);
        return map;
    }

    // The folders whose content, below them too, is their stored tree's, with that tree's id. A
    // stored text the writer would not write again byte for byte (a final line feed left by an
    // entry without id then, lines out of order) is left to be written anew.
    std::vector<std::pair<const WalkedFolder*, std::string>> unchanged_folders() const {
        absl::flat_hash_set<std::string_view> differing;
        // A folder that differs makes every folder above it differ.
        const auto mark_differing = [&differing](std::string_view relative) {
            if (!differing.insert(relative).second) return;
            while (!relative.empty()) {
                relative = relative_parent(relative);
                if (!differing.insert(relative).second) break;
            }
        };
        for (const WalkedFolder& folder : folders_) {
            if (!folder.same) mark_differing(folder.relative);
        }
        std::vector<const WalkedFolder*> candidates;
        for (const WalkedFolder& folder : folders_) {
            if (folder.same && !differing.contains(folder.relative)) candidates.push_back(&folder);
        }
        std::vector<char> canonical(candidates.size());
        oneapi::tbb::parallel_for(std::size_t{0}, candidates.size(),
                                  [&](std::size_t i) { canonical[i] = rewrites_to_same_id(candidates[i]->stored); });
        // A subfolder written anew gets a new id, and so does every folder above it.
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (!canonical[i]) mark_differing(candidates[i]->relative);
        }
        std::vector<std::pair<const WalkedFolder*, std::string>> unchanged;
        for (const WalkedFolder* folder : candidates) {
            if (!differing.contains(folder->relative)) unchanged.emplace_back(folder, folder->stored->id);
        }
        return unchanged;
    }

    static bool rewrites_to_same_id(const CommitFolder* stored) {
        std::vector<const ObjectRecord*> subfolders, files;
        for (const ObjectRecord& record : stored->entries.trees) subfolders.push_back(&record);
        for (const ObjectRecord& record : stored->entries.blobs) files.push_back(&record);
        auto text = tree_text::build(subfolders, files);
        if (!text) return false;
        HashInput input = HashInput::from_bytes(std::move(*text));
        const auto id = hash_input(input, kTree);
        return id && same_id(stored->id, *id);
    }

    const Repository& repo_;
    const std::filesystem::path objects_;
    const std::string tree_id_;
    const bool with_map_;
    const IndexByFolder* index_ = nullptr;
    std::int64_t index_second_ = INT64_MIN;
    std::atomic<bool> unsure_{false};
    oneapi::tbb::concurrent_vector<CommitFolder> commit_folders_;
    // The stored folders by relative path, made once all are read.
    absl::flat_hash_map<std::string_view, const CommitFolder*> committed_;
    oneapi::tbb::concurrent_vector<WalkedFolder> folders_;
};

}  // namespace

std::optional<WalkedChanges> walk_changes(const Repository& repo, std::string_view tree_id, bool with_map) {
    // A switch's record of withdrawn entries means some entries no longer vouch for their files;
    // which ones is the full status's to read (and to report, if the record is damaged).
    struct stat record;
    if (::lstat(paths::index_withdrawals_path(repo).c_str(), &record) == 0 || errno != ENOENT) return std::nullopt;
    return ChangeWalk(repo, tree_id, with_map).run();
}

}  // namespace karvo
