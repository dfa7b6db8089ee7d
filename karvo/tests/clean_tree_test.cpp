// The status check's shortcut for a clean tree: it may only answer "nothing changed" when the full
// comparison would, and every other case must reach the full comparison and its exact answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/index.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "status/clean_tree.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Sets the modification time of every folder and file below `root` (links themselves, the
// metadata folder left out) an hour back, so that the index written next vouches for them.
void age_tree(const fs::path& root) {
    // Whole seconds, with the nanoseconds at zero, so two calls within the same second give every
    // entry an identical time.
    const timespec past{::time(nullptr) - 3600, 0};
    const timespec times[2] = {past, past};
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == ".karvo") {
            // Stops the walk from entering the metadata folder at the next step. The continue then
            // leaves that folder's own time as it was.
            it.disable_recursion_pending();
            continue;
        }
        // AT_SYMLINK_NOFOLLOW makes the call act on a link itself, so a link's target keeps its
        // time and a dangling link is no error.
        ASSERT_EQ(::utimensat(AT_FDCWD, it->path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << it->path();
    }
}

// A committed tree of nested folders, files and one empty folder, every file older than the index.
class CommittedTree {
public:
    CommittedTree() {
        t.write("a.txt", "alpha");
        t.write("Makefile", "all:");
        // Six folders of nine files each, plus the two files above, make 56. The file numbers end
        // at f7, which is why the case that writes d2/sub/f9.txt adds a file instead of
        // overwriting one.
        for (int d = 0; d < 6; ++d) {
            for (int f = 0; f < 8; ++f) {
                t.write("d" + std::to_string(d) + "/sub/f" + std::to_string(f) + ".txt", "file " + std::to_string(f));
            }
            t.write("d" + std::to_string(d) + "/top.md", "top");
        }
        fs::create_directories(t / "empty");
        // Has to come after the last write and before the commit: a later write would renew the
        // times, and the commit writes the index that the files must be older than.
        age_tree(t.workdir());
        auto id = create_commit(repo(), "first", "tester");
        // EXPECT rather than ASSERT, because a constructor cannot hold googletest's fatal
        // assertions.
        EXPECT_TRUE(id) << id.error().diagnostic();
        tree_id = get_commit(repo(), *id)->tree;
    }
    const Repository& repo() const { return t.repo(); }

    // Rewrites one index entry in place.
    void edit_index_entry(std::string_view path, const std::function<void(Entry&)>& edit) const {
        // Reads the whole index, applies the edit to the matching entry and writes everything
        // back. The file on disk and the commit stay untouched, so the index alone disagrees
        // afterwards.
        auto index = read_index_file(repo());
        ASSERT_TRUE(index);
        for (Entry& entry : index->entries) {
            if (entry.path == path) edit(entry);
        }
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
        // The tree listing is keyed by the full relative path, so a nested folder such as d4/sub
        // is found in one lookup.
        return *object_path(paths::objects_dir(repo()), *tree->trees.at(t.key(relative)).hash);
    }

    test::TestRepository t;
    std::string tree_id;
};

TEST(CleanTreeShortcut, AnswersOnlyWhatTheFullComparisonAnswers) {
    struct Case {
        const char* name;
        std::function<void(CommittedTree&)> change;
        bool changed;   // need_commit's flag: a file the index no longer vouches for counts as changed
        bool shortcut;  // whether the shortcut may answer alone
        // When set, both need_commit and workdir_status must return an error, and `changed` is not
        // compared.
        bool fails = false;
    };
    const std::vector<Case> cases = {
        {"untouched", [](CommittedTree&) {}, false, true},
        {"links beside and inside folders",
         [](CommittedTree& c) {
             // One link to a file, one to a folder and one to nothing: none of them may count as a
             // change or turn the shortcut away.
             fs::create_symlink("a.txt", c.t / "link.txt");
             fs::create_directory_symlink("../d2", c.t / "d1/link-dir");
             fs::create_symlink("missing", c.t / "d3/sub/dangling");
         },
         false, true},
        {"new empty folder", [](CommittedTree& c) { fs::create_directories(c.t / "d4/sub/new"); }, true, false},
        {"new file", [](CommittedTree& c) { c.t.write("d2/sub/f9.txt", "new"); }, true, false},
        {"file deleted", [](CommittedTree& c) { c.t.remove("d5/sub/f3.txt"); }, true, false},
        {"recorded empty folder deleted", [](CommittedTree& c) { c.t.remove("empty"); }, true, false},
        {"file replaced by a folder",
         [](CommittedTree& c) {
             c.t.remove("a.txt");
             // The folder's file has the same content as the old a.txt, so only the path and the
             // kind of entry differ.
             c.t.write("a.txt/inner.txt", "alpha");
             age_tree(c.t.workdir());
         },
         true, false},
        {"folder replaced by a file",
         [](CommittedTree& c) {
             c.t.remove("d3/sub");
             c.t.write("d3/sub", "file now");
             // Aged again so that no fresh time gives the swap away; the change of kind has to be
             // noticed by itself.
             age_tree(c.t.workdir());
         },
         true, false},
        {"edited, same size", [](CommittedTree& c) { c.t.write("d0/sub/f1.txt", "FILE 1"); }, true, false},
        {"touched, not edited",
         [](CommittedTree& c) { ASSERT_EQ(::utimensat(AT_FDCWD, (c.t / "a.txt").c_str(), nullptr, 0), 0); }, true,
         false},
        {"index vouching for another id",
         [](CommittedTree& c) { c.edit_index_entry("d1/sub/f2.txt", [](Entry& e) { e.hash[0] ^= 1; }); }, true, false},
        {"index entry withdrawn",
         [](CommittedTree& c) { c.edit_index_entry("d1/top.md", [](Entry& e) { e.status = DiffStatus::Modified; }); },
         false, false},
        {"switch stopped after rewriting a file in the index's second",
         [](CommittedTree& c) {
             // "TOP" is as long as "top", and aging can bring back the very time the index
             // recorded, so size and time may both match. The path listed below, ended by a zero
             // byte, is what must withdraw the index's word for this file.
             c.t.write("d1/top.md", "TOP");
             age_tree(c.t.workdir());
             std::ofstream(paths::index_withdrawals_path(c.repo()), std::ios::binary) << "d1/top.md" << '\0';
         },
         true, false},
        {"index entry missing", [](CommittedTree& c) { c.drop_index_entry("Makefile"); }, true, false},
        {"new ignored files, one in a new folder",
         [](CommittedTree& c) {
             // The new folder holds nothing but an ignored file and counts as no change, unlike
             // the new empty folder above. The next case puts notes.txt into a folder of the same
             // name and must count.
             c.t.write("d2/old.bak", "ignored");
             c.t.write("backup.bak/drawing.dwl", "ignored");
         },
         false, true},
        {"new folder only the rules' name covers, holding a file none covers",
         [](CommittedTree& c) { c.t.write("backup.bak/notes.txt", "new"); }, true, false},
        {"new file beside a new ignored one",
         [](CommittedTree& c) {
             c.t.write("d2/old.bak", "ignored");
             c.t.write("d2/new.txt", "new");
         },
         true, false},
        {"recorded file now ignored and replaced by a folder",
         [](CommittedTree& c) {
             // Everything now under Makefile is ignored, yet the recorded file is gone, and that
             // loss must still be reported.
             c.t.remove("Makefile");
             c.t.write("Makefile/x.bak", "ignored");
         },
         true, false},
        {"stored tree damaged",
         [](CommittedTree& c) {
             const fs::path object = c.stored_tree_of("d4/sub");
             // Write permission is added first so that the truncating open works on a read-only
             // object too.
             fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
             std::ofstream(object, std::ios::binary | std::ios::trunc) << "damaged";
         },
         false, false, true},
        {"name no tree can hold", [](CommittedTree& c) { c.t.write("d0/bad\nname", "x"); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommittedTree tree;
        // Each case starts from its own fresh repository, where the shortcut must say yes. A later
        // no can then only come from the change.
        ASSERT_TRUE(workdir_provably_clean(tree.repo(), tree.tree_id));
        c.change(tree);

        EXPECT_EQ(workdir_provably_clean(tree.repo(), tree.tree_id), c.shortcut);
        const auto answer = need_commit(tree.repo());
        const auto full = workdir_status(tree.repo());  // the whole comparison, shortcut or not
        if (c.fails) {
            ASSERT_FALSE(answer);
            ASSERT_FALSE(full);
            // Equal diagnostics show that the quick path reports the same failure as the full
            // comparison, not merely some failure.
            EXPECT_EQ(answer.error().diagnostic(), full.error().diagnostic());
            continue;
        }
        ASSERT_TRUE(answer) << answer.error().diagnostic();
        ASSERT_TRUE(full) << full.error().diagnostic();
        const Changes expected = has_changes(full->status);
        EXPECT_EQ(answer->changed, c.changed);
        // The line above holds the answer to the table, this one to the full comparison; with only
        // one of them, a shared mistake or a differing answer could pass.
        EXPECT_EQ(answer->changed, expected.changed);
        EXPECT_EQ(answer->shown, expected.shown);
    }
}

}  // namespace
}  // namespace karvo
