/*
 * Drives commits and status checks on real repositories and verifies what they report and what
 * they leave on disk. A typical test writes files, asks need_commit for the changes, commits, and
 * then reads the head, reference and active commit files directly. The head file names a
 * reference, and that reference and the active commit file hold the commit id; after switch_commit
 * the head is detached, so the next commit starts a new reference. Moments inside a running commit
 * are reached through a test clock that watches the captured log, and a commit without root runs
 * in a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/env.hpp"
#include "karvo/commit.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "logging/clock.hpp"
#include "status/status_format.hpp"
#include "support/fresh_process.hpp"
#include "support/history.hpp"
#include "support/log_capture.hpp"
#include "support/test_repository.hpp"
#include "support/without_root.hpp"

namespace karvo {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

class StatusCommitTest : public ::testing::Test {
protected:
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the test goes on with an empty id, which also lets tests with running threads reach their
    // joins.
    std::string commit_ok(const std::string& message = "msg") {
        auto id = create_commit(repo(), message, "tester");
        EXPECT_TRUE(id) << id.error().diagnostic();
        return id ? *id : "";
    }
    Changes need() {
        auto changes = need_commit(repo());
        EXPECT_TRUE(changes) << changes.error().diagnostic();
        return changes ? *changes : Changes{};
    }
    std::string read_meta(const std::filesystem::path& path) const { return test::read_file(path); }
    const Repository& repo() const { return t.repo(); }

    test::TestRepository t;
};

TEST_F(StatusCommitTest, FirstCommitCreatesALeafHeadAndTheNextOneMovesIt) {
    t.write("a.txt", "alpha");
    t.write("docs/b.md", "bravo");
    // Matches an ignore rule, so it must be absent from the changes below, as must the new docs
    // folder, of which only the file is shown.
    t.write("x.bak", "ignored");
    const Changes before = need();
    EXPECT_TRUE(before.changed);
    EXPECT_THAT(before.shown, UnorderedElementsAre(Pair(t.key("a.txt"), DiffStatus::Added),
                                                   Pair(t.key("docs/b.md"), DiffStatus::Added)));

    const std::string first = commit_ok("first");
    // The head file holds the name of a reference, not a commit id. The id is in the file of that
    // name under the local heads and, once more, in the active commit file.
    const std::string head = read_meta(paths::head_path(repo()));
    EXPECT_THAT(head, ::testing::MatchesRegex("leaf-[0-9]{10}"));
    EXPECT_EQ(read_meta(paths::local_heads_dir(repo()) / head), first);
    EXPECT_EQ(read_meta(paths::active_commit_path(repo())), first);
    auto first_commit = get_commit(repo(), first);
    ASSERT_TRUE(first_commit);
    EXPECT_TRUE(first_commit->parents.empty());

    // Nothing touched: clean, and a commit is refused without leaving its lock behind.
    EXPECT_FALSE(need().changed);
    EXPECT_TRUE(need().shown.empty());
    auto clean = create_commit(repo(), "again", "tester");
    ASSERT_FALSE(clean);
    EXPECT_EQ(clean.error().display(), "workdir is clean");
    // A refused commit has to remove the lock it took itself, or every later commit would be
    // refused because of it.
    EXPECT_FALSE(lock_exists(lock_path(repo(), kCommitLock)));

    t.write("a.txt", "alpha, edited");
    const std::string second = commit_ok("second");
    EXPECT_EQ(read_meta(paths::head_path(repo())), head);  // attached: the same head moved
    EXPECT_EQ(read_meta(paths::local_heads_dir(repo()) / head), second);
    EXPECT_THAT(get_commit(repo(), second)->parents, ElementsAre(first));
    // The stored message ends with a line break that the caller did not pass.
    EXPECT_EQ(get_commit(repo(), second)->message, "second\n");
}

TEST_F(StatusCommitTest, WhatCountsAsAChangeAndWhatIsShown) {
    t.write("notes.txt", "n");
    t.write("Makefile", "m");
    t.write("assets/logo.png", "png");
    t.write("build.old/output", "o");
    t.write("keep.txt", "k");
    commit_ok();

    struct Case {
        // Two separate answers are checked: changed tells whether a commit is possible, shown is
        // the list a user sees. The list can be empty although there is something to commit.
        const char* name;
        std::function<void()> change;
        bool changed;
        std::vector<std::pair<std::string, DiffStatus>> shown;
    };
    // A deleted path is shown only if its last name contains a dot. So Makefile disappears
    // silently; deleting assets shows only assets/logo.png; deleting build.old shows the folder
    // but not build.old/output. New empty folders are never listed, yet they count as a change.
    const std::vector<Case> cases = {
        {"new empty folder", [&] { std::filesystem::create_directories(t / "empty"); }, true, {}},
        {"deleted file with a dot", [&] { t.remove("notes.txt"); }, true, {{"notes.txt", DiffStatus::Deleted}}},
        {"deleted file without a dot", [&] { t.remove("Makefile"); }, true, {}},
        {"deleted folder without a dot", [&] { t.remove("assets"); }, true, {{"assets/logo.png", DiffStatus::Deleted}}},
        {"deleted folder with a dot", [&] { t.remove("build.old"); }, true, {{"build.old", DiffStatus::Deleted}}},
        {"new ignored file", [&] { t.write("drawing.dwl", "lock"); }, false, {}},
        {"modified file", [&] { t.write("keep.txt", "changed"); }, true, {{"keep.txt", DiffStatus::Modified}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Switching to the commit that is already active brings back the files the previous case
        // deleted or modified. The two paths below are not part of that commit, so they are
        // removed by hand.
        ASSERT_TRUE(switch_commit(repo(), read_meta(paths::active_commit_path(repo()))));
        std::filesystem::remove_all(t / "empty");
        std::filesystem::remove(t / "drawing.dwl");
        // Each case needs a clean start; a remnant of the one before would otherwise be taken for
        // its result.
        ASSERT_FALSE(need().changed);
        c.change();
        const Changes changes = need();
        EXPECT_EQ(changes.changed, c.changed);
        const auto status = workdir_changes(repo());  // what a commit asks
        ASSERT_TRUE(status);
        // The status and the commit have to agree, or a change could be announced that the commit
        // then refuses as clean.
        EXPECT_EQ(any_change(status->status), c.changed);
        StatusMap expected;
        for (const auto& [relative, state] : c.shown) expected.emplace(t.key(relative), state);
        EXPECT_EQ(changes.shown, expected);
    }
}

// A commit puts its new index in place before it moves the references; killed in between, it leaves
// an index ahead of the active commit. The status must still be what it was before that commit,
// and committing again must record the same tree.
TEST_F(StatusCommitTest, AnIndexAheadOfTheActiveCommitGivesTheSameStatus) {
    // One file for each outcome: this one stays the same, and the others are modified, deleted
    // and, further down, added.
    t.write("same.txt", "kept");
    t.write("sub/changed.txt", "first version");
    t.write("gone.txt", "removed later");
    const std::string first = commit_ok("first");
    // The text grows from 13 to 22 bytes, so the edit shows by size alone, in whatever second it
    // is made.
    t.write("sub/changed.txt", "second, longer version");
    t.remove("gone.txt");
    t.write("new.txt", "added");
    const Changes expected = need();
    ASSERT_TRUE(expected.changed);

    // The references are saved before the second commit, because that commit overwrites them.
    const auto head_file = paths::head_path(repo());
    const auto head = read_meta(head_file);
    const auto reference = paths::local_heads_dir(repo()) / head;
    const auto reference_text = read_meta(reference);
    const auto active_text = read_meta(paths::active_commit_path(repo()));
    const std::string second = commit_ok("second");
    // Only the references and the active commit go back; the index and the objects of the second
    // commit stay. That is the state of a commit stopped after it wrote its index.
    test::write_file(reference, reference_text);
    test::write_file(head_file, head);
    test::write_file(paths::active_commit_path(repo()), active_text);
    ASSERT_EQ(*get_active_commit(repo()), first);

    const Changes changes = need();
    EXPECT_EQ(changes.changed, expected.changed);
    // Every file now matches its index entry, so a status that trusted the index alone would call
    // the folder clean. The comparison has to be with the tree of the active commit.
    EXPECT_EQ(changes.shown, expected.shown) << status_map_diagnostic(changes.shown);
    const std::string again = commit_ok("second again");
    // The messages of the two commits differ, so the commits cannot be compared by id; their root
    // trees can.
    const auto tree_of = [&](const std::string& id) {
        return parse_commit(read_commit_object(paths::objects_dir(repo()), id).value()).value().tree;
    };
    EXPECT_EQ(tree_of(again), tree_of(second));
}

TEST_F(StatusCommitTest, ANewEmptyFolderIsCommittedAsATree) {
    t.write("a.txt", "a");
    commit_ok();
    std::filesystem::create_directories(t / "empty");
    EXPECT_TRUE(need().changed);
    const std::string id = commit_ok("folder");
    auto tree = read_commit_tree(repo(), id);
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->trees.contains(t.key("empty")));
    // The folder contains no file that could lead to it, so it must be recorded for its own sake,
    // with the id of an empty tree.
    EXPECT_TRUE(tree->trees.at(t.key("empty")).hash.has_value());
}

TEST_F(StatusCommitTest, TheSwitchLockHidesEveryChangeFromTheStatus) {
    t.write("a.txt", "a");
    // While this lock exists the folder may be half old and half new, so need_commit reports
    // nothing at all. Without the lock, a.txt would be shown as added.
    auto lock = acquire_lock(lock_path(repo(), kSwitchLock));
    ASSERT_TRUE(lock);
    const Changes changes = need();
    EXPECT_FALSE(changes.changed);
    EXPECT_TRUE(changes.shown.empty());
}

TEST_F(StatusCommitTest, ACommitWhileTheCommitLockExistsFailsAtOnceAndLeavesTheFile) {
    t.write("a.txt", "a");
    // Stands for the lock of another commit. Unlike its own lock, which a refused commit removes,
    // this one has to survive the refusal.
    test::write_file(lock_path(repo(), kCommitLock), "1");
    auto refused = create_commit(repo(), "m", "a");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "lock file already exists " + lock_path(repo(), kCommitLock).string());
    EXPECT_TRUE(lock_exists(lock_path(repo(), kCommitLock)));
    // The refusal comes before anything is recorded, so the repository still has no head.
    EXPECT_FALSE(std::filesystem::exists(paths::head_path(repo())));
}

TEST_F(StatusCommitTest, DetachedCommitsStartNewLinesAndNeverOverwriteEachOther) {
    t.write("a.txt", "1");
    const std::string base = commit_ok("base");
    const std::string main_head = read_meta(paths::head_path(repo()));
    // The new text is as long as the old and may be written within the same second, so size and
    // time cannot be relied on; the edit is found because such a file is judged by its content.
    t.write("a.txt", "2");
    const std::string tip = commit_ok("tip");

    // Two detached commits within one second: each keeps its own reference.
    ASSERT_TRUE(switch_commit(repo(), base));
    t.write("a.txt", "3");
    const std::string line_a = commit_ok("line a");
    // Back to base once more, so that line b gets base as its parent and not line a.
    ASSERT_TRUE(switch_commit(repo(), base));
    t.write("a.txt", "4");
    const std::string line_b = commit_ok("line b");

    EXPECT_EQ(read_meta(paths::local_heads_dir(repo()) / main_head), tip);  // the old head stays
    EXPECT_THAT(get_commit(repo(), line_a)->parents, ElementsAre(base));
    EXPECT_THAT(get_commit(repo(), line_b)->parents, ElementsAre(base));
    std::vector<std::string> targets;
    for (const auto& ref : list_references(repo())) targets.push_back(ref.target);
    // No reference points to base any more, since the first head moved on to tip. If both detached
    // commits had been given the same name, only one of them would be left here.
    EXPECT_THAT(targets, UnorderedElementsAre(tip, line_a, line_b));
    auto listed = get_commits(repo());
    ASSERT_TRUE(listed);
    // base, tip, line a and line b: base is still found, although only as a parent.
    EXPECT_EQ(listed->size(), 4u);
}

// Carries the path of the work directory from the test to its child process.
constexpr const char* kChildWorkdirVariable = "KARVO_STATUS_CHILD_WORKDIR";

// The commit of the test below, in a process of its own that gives up root first.
TEST(StatusCommitChild, DISABLED_CommitWithoutRoot) {
    // The DISABLED_ prefix keeps this out of normal runs. If disabled tests are run by hand, the
    // variable is not set and the test skips itself instead of failing.
    const auto workdir_text = env::get(kChildWorkdirVariable);
    if (!workdir_text || !test::is_fresh_child()) GTEST_SKIP() << "only run by the unreadable file test";
    const std::filesystem::path workdir = *workdir_text;
    // Root must be gone before the repository is opened, or the file without permissions could
    // still be read.
    ASSERT_TRUE(test::give_up_root(workdir.parent_path()));
    auto repo = open_repository(workdir, false);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    auto result = create_commit(*repo, "m", "a");
    ASSERT_FALSE(result);
    // The parent compares this output as a whole, so the case name, the colon and the message are
    // part of an agreed format.
    test::write_child_output(std::string(error_case_name(result.error().error_case())) + ": " +
                             result.error().display());
}

TEST_F(StatusCommitTest, AnUnreadableChangedFileFailsTheCommitWithItsPathAndWritesNothing) {
    t.write("a.txt", "a");
    const std::string first = commit_ok();
    // Reads the three files anew at each call, so the result before the commit can be compared
    // with the one after it.
    const auto metadata = [&] {
        return std::vector<std::string>{read_meta(paths::head_path(repo())),
                                        read_meta(paths::active_commit_path(repo())),
                                        read_meta(paths::index_path(repo()))};
    };
    const auto before = metadata();
    t.write("secret.txt", "s");
    ::chmod((t / "secret.txt").c_str(), 0);
    // The child may run as another user and still has to get through the temporary folder to the
    // work directory; otherwise it would fail there and not at secret.txt.
    std::filesystem::permissions(t.workdir().parent_path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);

    // Root reads anything; the commit runs in a child that has given up root where it can.
    test::FreshProcess child("StatusCommitChild.DISABLED_CommitWithoutRoot",
                             {{kChildWorkdirVariable, t.workdir().string()}}, 60);
    const auto outcome = child.wait();
    EXPECT_TRUE(outcome.passed()) << outcome.description();
    // The error has to name the full path of the file that could not be read, not merely report
    // missing permissions.
    EXPECT_EQ(outcome.output, "InsufficientPermissions: insufficient permissions to access " + t.key("secret.txt"));
    // The index is among these files: it too must be unchanged after a commit that failed while
    // hashing.
    EXPECT_EQ(metadata(), before);
    EXPECT_EQ(get_commits(repo())->size(), 1u);
    EXPECT_EQ(read_meta(paths::active_commit_path(repo())), first);
}

// The commit hashes the files its own scan saw; one removed after that scan and before its read is
// simply not part of the commit, and the rest is.
TEST_F(StatusCommitTest, AFileThatVanishesAfterTheScanIsLeftOutOfTheCommit) {
    t.write("a.txt", "a");
    commit_ok("first");
    t.write("kept.txt", "k");
    t.write("sub/gone.txt", "g");
    bool removed = false;
    std::string id;
    std::string lines;
    {
        test::LogCapture log("trace");
        auto guard = log.guard();
        // The calling thread's records are timed through this clock; the first one after the scan's
        // end is made before any file is read.
        log::ScopedClockForTesting clock([&] {
            // The clock runs for every record, so the flag limits the removal to one time. The
            // searched line marks the end of the scan: removing the file earlier would hide it
            // from the scan, and later it might already have been read.
            if (!removed && log.text().find("end workdir_status") != std::string::npos) {
                t.remove("sub/gone.txt");
                removed = true;
            }
            return std::chrono::system_clock::now();
        });
        id = commit_ok("second");
        lines = log.text();
    }
    ASSERT_TRUE(removed);
    // Proves that the scan had listed both kept.txt and sub/gone.txt. Without this check the test
    // would also pass if the file had gone before the scan.
    EXPECT_NE(lines.find("2 blobs to add"), std::string::npos) << "the scan did not see both files";
    auto tree = read_commit_tree(repo(), id);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->blobs.contains(t.key("kept.txt")));
    EXPECT_FALSE(tree->blobs.contains(t.key("sub/gone.txt")));
    // Clean means that the commit agrees with the folder as it is now; had the vanished file been
    // recorded, it would appear here as deleted.
    EXPECT_FALSE(need().changed);
}

// A file missing when the commit opens it and back when the commit checks why (saved by removing
// and writing anew) has no one set of bytes to record: the commit fails as for a folder still being
// changed, names the file in the log, and records nothing; the next one takes the new bytes.
TEST_F(StatusCommitTest, AFileReplacedWhileTheCommitReadsItFailsAsAFolderStillBeingChanged) {
    t.write("a.txt", "a");
    const std::string first = commit_ok("first");
    t.write("saved.txt", "old");
    bool removed = false;
    bool back = false;
    Result<std::string> made = fail(ErrorCase::Unknown);
    std::string lines;
    {
        test::LogCapture log("trace");
        auto guard = log.guard();
        // Works in two steps at two different records. The file disappears after the scan, so
        // reading it fails, and it returns once the log says the hashing is over, before the
        // commit looks into why the file was missing.
        log::ScopedClockForTesting clock([&] {
            const std::string text = log.text();
            if (!removed && text.find("end workdir_status") != std::string::npos) {
                t.remove("saved.txt");
                removed = true;
            } else if (removed && !back && text.find("blobs hashed") != std::string::npos) {
                // As long as the old text, so the size does not betray the replacement.
                t.write("saved.txt", "new");
                back = true;
            }
            return std::chrono::system_clock::now();
        });
        made = create_commit(repo(), "second", "tester");
        lines = log.text();
    }
    // The return of the file implies its removal, so this one flag shows that both steps took
    // place during the commit.
    ASSERT_TRUE(back);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().error_case(), ErrorCase::WorkdirIsDirty) << made.error().diagnostic();
    EXPECT_NE(lines.find("saved.txt\" was replaced while it was read"), std::string::npos);
    // Still only the first commit: the failed one must not turn up in the list, nor become the
    // active one.
    EXPECT_EQ(get_commits(repo())->size(), 1u);
    EXPECT_EQ(read_meta(paths::active_commit_path(repo())), first);

    const std::string second = commit_ok("second");
    const auto tree = read_commit_tree(repo(), second);
    ASSERT_TRUE(tree);
    const auto& record = tree->blobs.at(t.key("saved.txt"));
    // The retry reads the file again and records the new bytes; nothing from the failed attempt is
    // reused.
    EXPECT_EQ(record.hash, test::blob_id("new"));
}

// Only what the scan holds as a file is hashed: never a folder, a deletion or an unchanged file.
TEST_F(StatusCommitTest, TheFilesToHashAreTheScansAddedAndModifiedFilesInTheMapsOrder) {
    StatusMap status;
    TreeMap scan;
    const DiffStatus states[] = {DiffStatus::Added, DiffStatus::Modified, DiffStatus::Deleted, DiffStatus::Unchanged};
    // The four states take turns, so 400 files give 100 of each. Added and modified files make the
    // expected 200; deleted ones are missing from the scan, and unchanged ones are in it but need
    // no hashing.
    for (int i = 0; i < 400; ++i) {
        const std::string name = t.key("f" + std::to_string(i));
        status.emplace(name, states[i % 4]);
        if (states[i % 4] != DiffStatus::Deleted) scan.blobs.emplace(name, ObjectRecord{});
        // Folders get only the two states that would lead to hashing, so nothing but their place
        // in scan.trees can keep them out.
        status.emplace(name + ".d", states[i % 2]);  // a folder, added or with a changed kind
        scan.trees.emplace(name + ".d", ObjectRecord{});
    }
    std::vector<TreePath> expected;
    // The expected list is built by walking the status map itself, so it has that map's order,
    // which the result must follow as well.
    for (const auto& [path, state] : status) {
        if ((state == DiffStatus::Added || state == DiffStatus::Modified) && !path.ends_with(".d")) {
            expected.push_back(path);
        }
    }
    ASSERT_EQ(expected.size(), 200u);
    EXPECT_EQ(collect_changed_files(status, scan), expected);
}

TEST_F(StatusCommitTest, TwoThreadsCommittingAtOnceGiveOneCommitAndOneLockRefusal) {
    int refusals = 0;
    for (int round = 0; round < 5; ++round) {
        // Every round gives each file a text it has not had before: file 7 holds "7", then "1007",
        // then "2007". There is always something to commit, and 300 files keep the commit busy
        // long enough for the other thread to run into it.
        for (int i = 0; i < 300; ++i) t.write("f/" + std::to_string(i) + ".txt", std::to_string(round * 1000 + i));
        std::atomic<bool> go{false};
        Result<std::string> results[2] = {fail(ErrorCase::Unknown), fail(ErrorCase::Unknown)};
        std::thread threads[2];
        for (int k = 0; k < 2; ++k) {
            threads[k] = std::thread([&, k] {
                // Both threads spin here until released, so that their commits start as close
                // together as possible.
                while (!go) {}
                // Each thread writes only its own element, and the elements are read after the
                // joins, so they need no lock.
                results[k] = create_commit(repo(), "m", "a");
            });
        }
        go = true;
        for (auto& th : threads) th.join();
        const int successes = int(bool(results[0])) + int(bool(results[1]));
        // Two successes would mean the same changes were committed twice, and none would mean the
        // threads blocked each other.
        EXPECT_EQ(successes, 1);
        for (const auto& r : results) {
            if (r) continue;
            // The loser either meets the lock or, if it starts after the winner has finished,
            // finds nothing left to commit. Which one happens depends on timing, so both are
            // accepted.
            EXPECT_THAT(r.error().error_case(),
                        ::testing::AnyOf(ErrorCase::LockfileAlreadyExists, ErrorCase::WorkdirIsClean));
            if (r.error().error_case() == ErrorCase::LockfileAlreadyExists) ++refusals;
        }
    }
    // At least one refusal by the lock in five rounds shows that the commits really overlapped;
    // without it, the threads could simply have run one after the other.
    EXPECT_GT(refusals, 0);
    EXPECT_EQ(get_commits(repo())->size(), 5u);
}

TEST_F(StatusCommitTest, StatusChecksDuringCommitsNeverCrashOrFail) {
    for (int i = 0; i < 500; ++i) t.write("f/" + std::to_string(i) + ".txt", std::to_string(i));
    std::atomic<bool> done{false};
    // The readers only count their failures here; the check follows after the joins, in the main
    // thread.
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < 4; ++k) {
        readers.emplace_back([&] {
            while (!done) {
                if (!need_commit(repo())) ++failures;
            }
        });
    }
    for (int round = 0; round < 5; ++round) {
        // One file gets a new text in each round, so no commit is refused as clean. The first
        // round also commits all 500 files.
        t.write("f/" + std::to_string(round) + ".txt", "changed " + std::to_string(round));
        commit_ok();
    }
    // Has to be set before the joins, because the readers loop until they see it.
    done = true;
    for (auto& th : readers) th.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(StatusCommitTest, CommitLogLinesFollowTheirSteps) {
    test::LogCapture log("trace");
    t.write("a.txt", "a");
    {
        auto guard = log.guard();
        commit_ok("hello");
    }
    const std::string text = log.text();
    // This is the first commit of the repository, hence the lines about no active commit, an empty
    // list of parents and a new reference for a detached head. A later commit on an attached head
    // would log differently.
    const std::vector<std::string> in_order = {
        "karvo::karvo_lib::rebase: start create_commit",
        "karvo::karvo_lib::commit: start workdir_status",
        "karvo::karvo_lib::commit: no active commit, return all files as added",
        "karvo::karvo_lib::commit: end workdir_status",
        "karvo::karvo_lib::commit: 1 blobs to add",
        "karvo::utils::hash_object: Hashed 1 objects in",
        "karvo::karvo_lib::commit: blobs hashed",
        "karvo::karvo_lib::commit: root tree hash: ",
        "karvo::karvo_lib::commit: parents: []",
        "karvo::karvo_lib::commit: new commit hashed: ",
        "karvo::karvo_lib::commit: detached head, create a new reference",
        "karvo::karvo_lib::commit: head_ref: leaf-",
        "karvo::karvo_lib::rebase: end commit_and_rebase_to_lastest w/o rebase",
    };
    std::size_t at = 0;
    for (const auto& line : in_order) {
        // Each search begins where the previous line was found, so a line that occurs only earlier
        // in the log fails the test. Other records may stand in between.
        const auto found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
    // The records also name the commit call they belong to, with its message and author in quotes;
    // the message appears as passed, without the line break that is stored.
    EXPECT_THAT(text, ::testing::HasSubstr(
                          "    in karvo::karvo_lib::commit::commit with message: \"hello\", author: \"tester\""));
}

}  // namespace
}  // namespace karvo
