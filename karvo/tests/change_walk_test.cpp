// The status check's one walk of the folders beside the stored trees: its changes and its map of the
// work directory must be those of the scan and the full comparison, and every case it cannot answer
// alone must reach the full comparison and its exact answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/env.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "karvo/status.hpp"
#include "karvo/tree.hpp"
#include "status/change_walk.hpp"
#include "support/fresh_process.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Sets the modification time of every folder and file below `root` (links themselves, the
// metadata folder left out) an hour back, so that the index written next vouches for them.
void age_tree(const fs::path& root) {
    const timespec past{::time(nullptr) - 3600, 0};
    const timespec times[2] = {past, past};
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == ".karvo") {
            it.disable_recursion_pending();
            continue;
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, it->path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << it->path();
    }
}

// A committed tree of nested folders, files and one empty folder, every file older than the index.
class CommittedTree {
public:
    CommittedTree() {
        t.write("a.txt", "alpha");
        t.write("Makefile", "all:");
        for (int d = 0; d < 6; ++d) {
            for (int f = 0; f < 8; ++f) {
                t.write("d" + std::to_string(d) + "/sub/f" + std::to_string(f) + ".txt", "file " + std::to_string(f));
            }
            t.write("d" + std::to_string(d) + "/top.md", "top");
        }
        fs::create_directories(t / "empty");
        // Ignored and not in the index: its folder's stored text ends in a line feed.
        t.write("d5/sub/keep.bak", "ignored");
        age_tree(t.workdir());
        auto id = create_commit(repo(), "first", "tester");
        EXPECT_TRUE(id) << id.error().diagnostic();
        tree_id = get_commit(repo(), *id)->tree;
    }
    const Repository& repo() const { return t.repo(); }

    // Rewrites one index entry in place.
    void edit_index_entry(std::string_view path, const std::function<void(Entry&)>& edit) const {
        auto index = read_index_file(repo());
        ASSERT_TRUE(index);
        for (Entry& entry : index->entries) {
            if (entry.path == path) edit(entry);
        }
        ASSERT_TRUE(write_index_file(repo(), *index));
    }
    // Rewrites the index's entries as a whole.
    void edit_index(const std::function<void(std::vector<Entry>&)>& edit) const {
        auto index = read_index_file(repo());
        ASSERT_TRUE(index);
        edit(index->entries);
        ASSERT_TRUE(write_index_file(repo(), *index));
    }
    void drop_index_entry(std::string_view path) const {
        auto index = read_index_file(repo());
        ASSERT_TRUE(index);
        std::erase_if(index->entries, [&](const Entry& e) { return e.path == path; });
        ASSERT_TRUE(write_index_file(repo(), *index));
    }
    fs::path stored_tree_of(std::string_view relative) const {
        auto tree = read_commit_tree(repo(), *get_active_commit(repo()));
        return *object_path(paths::objects_dir(repo()), *tree->trees.at(t.key(relative)).hash);
    }

    // Gives `relative` and the index file one past second, so that the index no longer vouches
    // for the file's id: only its content can tell.
    void make_racily_clean(std::string_view relative) const {
        // One reading of the clock for all three: a second that ends between two readings would
        // give the entry another second than the file, which is a plain modification.
        const std::time_t at = ::time(nullptr) - 60;
        edit_index_entry(relative, [&](Entry& e) {
            e.size = fs::file_size(t / relative);
            e.mtime = IndexTime(std::chrono::seconds(at));
        });
        const timespec second{at, 0};
        const timespec times[2] = {second, second};
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / relative).c_str(), times, 0), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, paths::index_path(repo()).c_str(), times, 0), 0);
    }

    test::TestRepository t;
    std::string tree_id;
};

// The full comparison's changes: its entries that are not Unchanged, but for folders on both sides
// (Modified there only because a scan gives folders no id).
StatusMap full_changes(const WorkdirStatus& full) {
    StatusMap changes;
    for (const auto& [path, status] : full.status) {
        if (status == DiffStatus::Unchanged) continue;
        if (status == DiffStatus::Modified && full.workdir.trees.contains(path)) continue;
        changes.emplace(path, status);
    }
    return changes;
}

StatusMap without_ignored(const Repository& repo, StatusMap changes) {
    changes = filter_ignored(repo, std::move(changes));
    absl::erase_if(changes, [](const auto& entry) { return entry.second == DiffStatus::Unchanged; });
    return changes;
}

// The walk's map holds what the scan's holds: the same folders, file ids and stamps, and the same
// children of every folder a commit would write (one without an id); the others list none.
void expect_same_as_scan(const TreeMap& walked, const TreeMap& scan) {
    static const PathSet kNone;
    const auto children_of = [](const TreeMap& map, const TreePath& folder) -> const PathSet& {
        const auto found = map.children.find(folder);
        return found == map.children.end() ? kNone : found->second;
    };
    for (const auto& [folder, record] : walked.trees) {
        if (record.hash)
            EXPECT_FALSE(walked.children.contains(folder)) << folder;
        else
            EXPECT_EQ(children_of(walked, folder), children_of(scan, folder)) << folder;
    }
    for (const auto& [folder, children] : walked.children) EXPECT_TRUE(walked.trees.contains(folder)) << folder;
    EXPECT_EQ(walked.blobs, scan.blobs);
    for (const auto& [path, record] : scan.blobs) {
        const auto found = walked.blobs.find(path);
        if (found == walked.blobs.end()) continue;
        EXPECT_EQ(found->second.stamp.has_value(), record.stamp.has_value()) << path;
        if (found->second.stamp && record.stamp) {
            EXPECT_EQ(found->second.stamp->size, record.stamp->size) << path;
            EXPECT_EQ(found->second.stamp->mtime.tv_sec, record.stamp->mtime.tv_sec) << path;
            EXPECT_EQ(found->second.stamp->mtime.tv_nsec, record.stamp->mtime.tv_nsec) << path;
        }
    }
    ASSERT_EQ(walked.trees.size(), scan.trees.size());
    for (const auto& [path, record] : scan.trees) {
        ASSERT_TRUE(walked.trees.contains(path)) << path;
        EXPECT_EQ(walked.trees.at(path).name, record.name) << path;
    }
}

// Trees written from the walk's map, keeping the ids it carries, are the trees that writing every
// folder of the scan's map gives.
void expect_same_trees(TreeMap walked, TreeMap scan, const Repository& repo) {
    const auto objects = paths::objects_dir(repo);
    ASSERT_TRUE(write_changed_trees(walked, objects));
    ASSERT_TRUE(write_trees(scan, objects));
    for (const auto& [path, record] : scan.trees) EXPECT_EQ(walked.trees.at(path).hash, record.hash) << path;
}

TEST(ChangeWalk, AnswersWhatTheScanAndFullComparisonAnswer) {
    struct Case {
        const char* name;
        std::function<void(CommittedTree&)> change;
        bool changed;  // need_commit's flag: a file the index no longer vouches for counts as changed
        bool walks;    // whether the walk answers alone
        bool fails = false;
    };
    const std::vector<Case> cases = {
        {"untouched", [](CommittedTree&) {}, false, true},
        {"links beside and inside folders",
         [](CommittedTree& c) {
             fs::create_symlink("a.txt", c.t / "link.txt");
             fs::create_directory_symlink("../d2", c.t / "d1/link-dir");
             fs::create_symlink("missing", c.t / "d3/sub/dangling");
         },
         false, true},
        {"new empty folder", [](CommittedTree& c) { fs::create_directories(c.t / "d4/sub/new"); }, true, true},
        {"new file", [](CommittedTree& c) { c.t.write("d2/sub/f9.txt", "new"); }, true, true},
        {"file deleted", [](CommittedTree& c) { c.t.remove("d5/sub/f3.txt"); }, true, true},
        {"recorded empty folder deleted", [](CommittedTree& c) { c.t.remove("empty"); }, true, true},
        {"file replaced by a folder",
         [](CommittedTree& c) {
             c.t.remove("a.txt");
             c.t.write("a.txt/inner.txt", "alpha");
             age_tree(c.t.workdir());
         },
         true, true},
        {"folder replaced by a file",
         [](CommittedTree& c) {
             c.t.remove("d3/sub");
             c.t.write("d3/sub", "file now");
             age_tree(c.t.workdir());
         },
         true, true},
        {"edited, same size", [](CommittedTree& c) { c.t.write("d0/sub/f1.txt", "FILE 1"); }, true, true},
        {"touched, not edited",
         [](CommittedTree& c) { ASSERT_EQ(::utimensat(AT_FDCWD, (c.t / "a.txt").c_str(), nullptr, 0), 0); }, true,
         true},
        {"index vouching for another id",
         [](CommittedTree& c) { c.edit_index_entry("d1/sub/f2.txt", [](Entry& e) { e.hash[0] ^= 1; }); }, true, true},
        {"index entry withdrawn",
         [](CommittedTree& c) { c.edit_index_entry("d1/top.md", [](Entry& e) { e.status = DiffStatus::Modified; }); },
         false, true},
        {"switch stopped after rewriting a file in the index's second",
         [](CommittedTree& c) {
             c.t.write("d1/top.md", "TOP");
             age_tree(c.t.workdir());
             std::ofstream(paths::index_withdrawals_path(c.repo()), std::ios::binary) << "d1/top.md" << '\0';
         },
         true, false},
        {"index entry missing", [](CommittedTree& c) { c.drop_index_entry("Makefile"); }, true, true},
        // Of two entries of one path the later vouches, wherever they stand in the file.
        {"index holding a path twice, the later for another id",
         [](CommittedTree& c) {
             c.edit_index([](std::vector<Entry>& entries) {
                 const auto found = std::ranges::find(entries, std::string("d2/sub/f5.txt"), &Entry::path);
                 ASSERT_NE(found, entries.end());
                 Entry stale = *found;
                 stale.hash[3] ^= 1;
                 entries.insert(entries.begin(), *found);
                 entries.push_back(stale);
             });
         },
         true, true},
        {"index holding a path twice, the earlier for another id",
         [](CommittedTree& c) {
             c.edit_index([](std::vector<Entry>& entries) {
                 const auto found = std::ranges::find(entries, std::string("d0/top.md"), &Entry::path);
                 ASSERT_NE(found, entries.end());
                 Entry stale = *found;
                 stale.hash[3] ^= 1;
                 entries.insert(entries.begin(), stale);
             });
         },
         false, true},
        // Paths no listed file has must not be taken for one that has a similar name.
        {"index paths with doubled, leading or trailing slashes",
         [](CommittedTree& c) {
             c.edit_index([](std::vector<Entry>& entries) {
                 std::vector<Entry> odd;
                 for (const Entry& e : entries) {
                     if (e.path != "a.txt" && e.path != "d4/top.md") continue;
                     for (const std::string& path :
                          {"/" + e.path, std::string("d4//top.md"), e.path + "/", std::string("d4/sub/")}) {
                         Entry o = e;
                         o.path = path;
                         o.hash[0] ^= 1;
                         odd.push_back(std::move(o));
                     }
                 }
                 entries.insert(entries.end(), odd.begin(), odd.end());
             });
         },
         false, true},
        {"new ignored files, one in a new folder",
         [](CommittedTree& c) {
             c.t.write("d2/old.bak", "ignored");
             c.t.write("backup.bak/drawing.dwl", "ignored");
         },
         false, true},
        {"new folder only the rules' name covers, holding a file none covers",
         [](CommittedTree& c) { c.t.write("backup.bak/notes.txt", "new"); }, true, true},
        {"new file beside a new ignored one",
         [](CommittedTree& c) {
             c.t.write("d2/old.bak", "ignored");
             c.t.write("d2/new.txt", "new");
         },
         true, true},
        {"recorded file now ignored and replaced by a folder",
         [](CommittedTree& c) {
             c.t.remove("Makefile");
             c.t.write("Makefile/x.bak", "ignored");
         },
         true, true},
        {"racily clean, content the same", [](CommittedTree& c) { c.make_racily_clean("d3/sub/f4.txt"); }, false, true},
        {"racily clean, same size but new content",
         [](CommittedTree& c) {
             c.t.write("d3/sub/f4.txt", "FILE 4");
             c.make_racily_clean("d3/sub/f4.txt");
         },
         true, true},
        {"new folders nested, with files",
         [](CommittedTree& c) {
             c.t.write("new/a/b/c.txt", "new");
             c.t.write("new/a/d.txt", "new");
             fs::create_directories(c.t / "new/e");
         },
         true, true},
        {"folder with nested folders deleted", [](CommittedTree& c) { c.t.remove("d0"); }, true, true},
        {"folder with nested folders replaced by a file",
         [](CommittedTree& c) {
             c.t.remove("d1");
             c.t.write("d1", "file now");
         },
         true, true},
        {"names with spaces and letters beyond ASCII",
         [](CommittedTree& c) {
             c.t.write("d2/ leading space.txt", "new");
             c.t.write("d2/\u00fcn\u00ef c\u00f8d\u00e9/x y.txt", "new");
         },
         true, true},
        {"ignored file that no tree text can name", [](CommittedTree& c) { c.t.write("d3/\xff.bak", "x"); }, false,
         false},
        {"rule files deep down, in the metadata folder and in the other folder the walk passes over",
         [](CommittedTree& c) {
             c.t.write("d1/sub/.karvoignore", "*.draft");
             c.t.write("d1/sub/plan.draft", "ignored");
             c.t.write(".karvo/refs/.karvoignore", "*.tmp");
             c.t.write("d0/scratch.tmp", "ignored by name");
             c.t.write(".tembrivol/.karvoignore", "*.secret");
             c.t.write("d2/key.secret", "ignored by name");
             c.t.write("d3/kept.txt", "new");
         },
         true, true},
        {"a folder and a link named like a rule file",
         [](CommittedTree& c) {
             c.t.write("d1/.karvoignore/rules.txt", "*.txt");
             c.t.write("rules-elsewhere", "*.md");
             fs::create_symlink("../rules-elsewhere", c.t / "d2/.karvoignore");
         },
         true, true},
        {"ignored file the commit's folder held without an id, removed",
         [](CommittedTree& c) { c.t.remove("d5/sub/keep.bak"); }, false, true},
        {"index in a layout the library does not write",
         [](CommittedTree& c) {
             const fs::path index = paths::index_path(c.repo());
             std::ifstream in(index, std::ios::binary);
             const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             std::ofstream(index, std::ios::binary | std::ios::trunc) << " " << text;
         },
         false, false},
        {"stored tree damaged",
         [](CommittedTree& c) {
             const fs::path object = c.stored_tree_of("d4/sub");
             fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
             std::ofstream(object, std::ios::binary | std::ios::trunc) << "damaged";
         },
         false, false, true},
        {"name no tree can hold", [](CommittedTree& c) { c.t.write("d0/bad\nname", "x"); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommittedTree tree;
        c.change(tree);
        const Repository& repo = tree.repo();

        const auto walked = walk_changes(repo, tree.tree_id, true);
        EXPECT_EQ(walked.has_value(), c.walks);
        const auto answer = need_commit(repo);
        const auto changes = workdir_changes(repo);
        const auto full = workdir_status(repo);  // the scan and the whole comparison
        if (c.fails) {
            ASSERT_FALSE(answer);
            ASSERT_FALSE(changes);
            ASSERT_FALSE(full);
            EXPECT_EQ(answer.error().diagnostic(), full.error().diagnostic());
            EXPECT_EQ(changes.error().diagnostic(), full.error().diagnostic());
            continue;
        }
        ASSERT_TRUE(answer) << answer.error().diagnostic();
        ASSERT_TRUE(changes) << changes.error().diagnostic();
        ASSERT_TRUE(full) << full.error().diagnostic();
        const Changes expected = has_changes(full->status);
        EXPECT_EQ(answer->changed, c.changed);
        EXPECT_EQ(answer->changed, expected.changed);
        EXPECT_EQ(answer->shown, expected.shown);
        EXPECT_EQ(without_ignored(repo, changes->status), full_changes(*full));
        expect_same_as_scan(changes->workdir, full->workdir);
        if (walked) {
            EXPECT_EQ(without_ignored(repo, walked->changes), full_changes(*full));
            expect_same_trees(walked->workdir, full->workdir, repo);
            // The rule files it found on its way are those a walk for them alone finds.
            auto found = find_ignore_files(repo);
            auto on_the_way = walked->rule_files;
            std::ranges::sort(found);
            std::ranges::sort(on_the_way);
            EXPECT_EQ(on_the_way, found);
            ASSERT_TRUE(changes->rule_files);
            EXPECT_EQ(changes->rule_files->size(), found.size());
        }
    }
}

// A commit made from the walk indexes what the index rebuilt from its commit's tree (every path of
// the tree looked at again, the rule files looked for by a walk of their own) holds.
TEST(ChangeWalk, ACommitIndexesWhatARebuildFromItsTreeIndexes) {
    struct Case {
        const char* name;
        std::function<void(CommittedTree&)> change;
    };
    const std::vector<Case> cases = {
        {"files added, modified and deleted",
         [](CommittedTree& c) {
             c.t.write("d2/sub/f9.txt", "new");
             c.t.write("d0/sub/f1.txt", "FILE 1 changed");
             c.t.remove("d5/sub/f3.txt");
         }},
        {"folder replaced by a file and file by a folder",
         [](CommittedTree& c) {
             c.t.remove("d3/sub");
             c.t.write("d3/sub", "file now");
             c.t.remove("a.txt");
             c.t.write("a.txt/inner.txt", "alpha");
         }},
        {"racily clean files, one changed",
         [](CommittedTree& c) {
             c.t.write("d3/sub/f4.txt", "FILE 4");
             c.make_racily_clean("d3/sub/f4.txt");
             c.make_racily_clean("d3/sub/f5.txt");
             c.t.write("new.txt", "new");
         }},
        {"rule file added that ignores committed and new files",
         [](CommittedTree& c) {
             c.t.write("d1/.karvoignore", "*.md\nsub/f0.txt");
             c.t.write("d1/notes.md", "ignored");
         }},
        {"repository rules changed",
         [](CommittedTree& c) {
             ASSERT_TRUE(update_ignore(c.repo(), {"top.md", "new.*"}));
             c.t.write("d4/new.txt", "ignored");
             c.t.write("d4/other.txt", "new");
         }},
        {"rule files only a walk of the metadata folder and .tembrivol finds",
         [](CommittedTree& c) {
             c.t.write(".karvo/refs/.karvoignore", "f2.txt");
             c.t.write(".tembrivol/.karvoignore", "*.secret");
             c.t.write("d2/key.secret", "ignored by name");
             c.t.write("d4/new.txt", "new");
         }},
    };
    const auto sorted_entries = [](const Repository& repo) {
        auto index = read_index_file(repo);
        EXPECT_TRUE(index);
        std::vector<Entry> entries = index ? index->entries : std::vector<Entry>{};
        std::ranges::sort(entries, {}, &Entry::path);
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommittedTree tree;
        c.change(tree);
        const Repository& repo = tree.repo();
        ASSERT_TRUE(walk_changes(repo, tree.tree_id, true));
        const auto id = create_commit(repo, "second", "tester");
        ASSERT_TRUE(id) << id.error().diagnostic();
        const std::vector<Entry> committed = sorted_entries(repo);
        const auto commit_tree = read_commit_tree(repo, *id);
        ASSERT_TRUE(commit_tree);
        ASSERT_TRUE(rebuild_index(repo, *commit_tree));
        EXPECT_EQ(committed, sorted_entries(repo));
    }
}

TEST(ChangeWalk, KeepsTheStoredIdsOfUnchangedFoldersOnly) {
    CommittedTree tree;
    tree.t.write("d2/sub/f9.txt", "new");
    const auto walked = walk_changes(tree.repo(), tree.tree_id, true);
    ASSERT_TRUE(walked);
    const auto committed = read_commit_tree(tree.repo(), *get_active_commit(tree.repo()));
    ASSERT_TRUE(committed);
    for (const char* unchanged : {"d0", "d0/sub", "d4/sub", "empty"}) {
        const auto& record = walked->workdir.trees.at(tree.t.key(unchanged));
        EXPECT_EQ(record.hash, committed->trees.at(tree.t.key(unchanged)).hash) << unchanged;
    }
    // Changed below, or holding a file the stored text does not list (d5/sub's ignored file).
    EXPECT_FALSE(walked->workdir.trees.at(tree.repo().workdir.string()).hash);
    for (const char* changed : {"d2", "d2/sub", "d5", "d5/sub"}) {
        EXPECT_FALSE(walked->workdir.trees.at(tree.t.key(changed)).hash) << changed;
    }
}

constexpr const char* kProjectVariable = "KARVO_CHANGE_WALK_PROJECT";

// The child of the case below: the status of a project with an unlistable folder, as a user who
// cannot list it (root lists every folder, so root steps down to "nobody" first).
TEST(ChangeWalkChild, DISABLED_StatusWithUnlistableFolder) {
    const auto project = env::get(kProjectVariable);
    if (!project || !test::is_fresh_child()) GTEST_SKIP() << "only run by LeavesAnUnlistableFolderToTheFullComparison";
    const auto repo = open_repository(*project, false);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    const auto commit = get_commit(*repo, *get_active_commit(*repo));
    ASSERT_TRUE(commit);
    // Root again when the case ends: the sanitizer build's leak check at exit inspects the process,
    // which another effective user may not do.
    struct StepBackUp {
        bool stepped_down = false;
        ~StepBackUp() {
            if (stepped_down) (void)(::seteuid(0) + ::setegid(0));
        }
    } step_back_up;
    if (::geteuid() == 0) {
        ASSERT_TRUE(::setegid(65534) == 0 && ::seteuid(65534) == 0);
        step_back_up.stepped_down = true;
    }
    EXPECT_FALSE(walk_changes(*repo, commit->tree, false));
    const auto answer = need_commit(*repo);
    const auto full = workdir_status(*repo);
    ASSERT_TRUE(answer) << answer.error().diagnostic();
    ASSERT_TRUE(full) << full.error().diagnostic();
    const Changes expected = has_changes(full->status);
    EXPECT_TRUE(expected.changed);  // what the folder held counts as deleted
    EXPECT_EQ(answer->changed, expected.changed);
    EXPECT_EQ(answer->shown, expected.shown);
}

// A folder the walk cannot list is the full comparison's to log and to report.
TEST(ChangeWalk, LeavesAnUnlistableFolderToTheFullComparison) {
    CommittedTree tree;
    const fs::path workdir = tree.repo().workdir;
    // Every folder above the work directory (and the config's) stays passable for the other user.
    for (fs::path p = workdir.parent_path(); p != p.parent_path(); p = p.parent_path()) {
        fs::permissions(p, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    }
    fs::permissions(workdir.parent_path() / "config", fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
    fs::permissions(workdir / "d3", fs::perms::none);
    test::FreshProcess child("ChangeWalkChild.DISABLED_StatusWithUnlistableFolder",
                             {{kProjectVariable, workdir.string()}}, 60);
    const auto outcome = child.wait();
    fs::permissions(workdir / "d3", fs::perms::owner_all);
    EXPECT_TRUE(outcome.passed()) << outcome.description() << ": " << outcome.output;
}

}  // namespace
}  // namespace karvo
