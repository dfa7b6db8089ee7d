/*
 * Commits small temporary projects, switches between the commits and checks what is left: the
 * files, the index, the active commit and the locks. A typical test keeps the id of a commit,
 * changes the folder, switches by that id and compares a snapshot of the folder with the expected
 * one. The index is checked separately, because the files can be right while the entries that the
 * next status relies on are wrong. Other tests make a switch fail, before or after its first
 * write, and check what must have stayed as it was.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/index.hpp"
#include "karvo/lock.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/log_capture.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

using Snapshot = std::map<std::string, std::string>;

class SwitchTest : public ::testing::Test {
protected:
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A failed
    // commit gives "", so the error is never read as an id.
    std::string commit_ok() {
        auto id = create_commit(t.repo(), "m", "a");
        EXPECT_TRUE(id) << id.error().diagnostic();
        return id ? *id : "";
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    void switch_ok(const std::string& id) {
        auto s = switch_commit(t.repo(), id);
        ASSERT_TRUE(s) << s.error().diagnostic();
    }
    Snapshot snapshot() const { return test::folder_snapshot(t.workdir()); }

    // The test framework builds a new fixture for each test, so no test sees another's project.
    test::TestRepository t;
};

// Every file entry of the index must carry the size and the exact time the file has on disk, also
// where they were taken over from the scan rather than looked up again; a wrong one makes the next
// status hash the file again, or trust an id that no longer belongs to it.
void expect_index_describes_the_disk(const test::TestRepository& t, const std::string& when) {
    auto index = read_index_file(t.repo());
    ASSERT_TRUE(index) << when;
    std::size_t files = 0;
    for (const Entry& entry : index->entries) {
        if (entry.is_dir) continue;
        ++files;
        struct ::stat st {};
        ASSERT_EQ(::stat((t / entry.path).c_str(), &st), 0) << when << ": " << entry.path;
        EXPECT_EQ(entry.size, static_cast<std::uint64_t>(st.st_size)) << when << ": " << entry.path;
        // Seconds and nanoseconds are joined before comparing, so an entry that holds only the
        // whole second fails.
        const auto on_disk = std::chrono::sys_seconds(std::chrono::seconds(st.st_mtim.tv_sec)) +
                             std::chrono::nanoseconds(st.st_mtim.tv_nsec);
        EXPECT_EQ(entry.mtime, on_disk) << when << ": " << entry.path;
    }
    // The loop sees only entries that exist, so this count is what finds a missing one. It ties
    // the helper to a project of exactly six files.
    EXPECT_EQ(files, 6u) << when;
}

TEST_F(SwitchTest, TheIndexAfterACommitAndASwitchDescribesEveryFileAsItIsOnDisk) {
    for (int i = 0; i < 6; ++i) {
        const std::string name = "dir" + std::to_string(i % 2) + "/f" + std::to_string(i) + ".txt";
        t.write(name, std::string(10 + i, static_cast<char>('a' + i)));
        // Distinct old times with nanoseconds, well before the index's second.
        const struct ::timespec times[2] = {{1'700'000'000 + i, 100'000'000 + i}, {1'700'000'000 + i, 100'000'000 + i}};
        // Both the access and the modification time are set. File 3, for example, gets second
        // 1'700'000'003 and nanosecond 100'000'003, so a time taken from another file or cut to
        // seconds cannot match.
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / name).c_str(), times, 0), 0);
    }
    const std::string first = commit_ok();
    expect_index_describes_the_disk(t, "first commit");

    // Only f0 and f1 get a new time and size; the other four keep the old times set above, which
    // their entries must still carry.
    t.write("dir0/f0.txt", "changed, and longer than before");
    t.write("dir1/f1.txt", "changed too");
    const std::string second = commit_ok();
    expect_index_describes_the_disk(t, "second commit");  // four files reused from the scan

    switch_ok(first);
    expect_index_describes_the_disk(t, "switch back");  // two written, four left as they were
    EXPECT_FALSE(need_commit(t.repo())->changed);
    switch_ok(second);
    expect_index_describes_the_disk(t, "switch forward");
}

TEST_F(SwitchTest, ARoundTripRestoresExactBytesFoldersAndEmptyFolders) {
    std::string binary(70000, '\0');
    // As 7 is odd, the values run through all 256 bytes before repeating: 0, 7, 14 and so on, with
    // index 37 giving 259, which wraps to 3. Zero bytes and line ends are thus among them.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    t.write("a.txt", "alpha");
    t.write("big.bin", binary);
    t.write("deep/er/c.txt", "charlie");
    // No file lies in these folders, so they come back only if the commit records folders in their
    // own right.
    std::filesystem::create_directories(t / "empty/inner");
    const std::string first = commit_ok();
    const Snapshot first_state = snapshot();

    t.write("a.txt", "alpha two, longer");
    t.remove("deep");
    t.remove("empty");
    t.write("new/d.txt", "delta");
    const std::string second = commit_ok();
    const Snapshot second_state = snapshot();

    switch_ok(first);
    EXPECT_EQ(snapshot(), first_state);
    // The whole file is compared, so it must hold the bare id, without even a line end.
    EXPECT_EQ(test::read_file(paths::active_commit_path(t.repo())), first);
    EXPECT_FALSE(need_commit(t.repo())->changed);
    switch_ok(second);
    EXPECT_EQ(snapshot(), second_state);
    EXPECT_FALSE(need_commit(t.repo())->changed);
    EXPECT_FALSE(lock_exists(lock_path(t.repo(), kSwitchLock)));
}

TEST_F(SwitchTest, UncommittedWorkIsReplacedButIgnoredFilesSurviveEvenInFoldersTheTargetLacks) {
    t.write("keep.txt", "committed");
    t.write("gone.txt", "committed");
    const std::string base = commit_ok();

    t.write("keep.txt", "edited, not committed");
    t.remove("gone.txt");
    t.write("extra.txt", "new, not committed");
    t.write("notes.bak", "ignored, survives");
    t.write("later/inside.bak", "ignored, keeps its folder");
    t.write("later/plain.txt", "not ignored, goes");
    t.write("later/deeper/more.txt", "goes with its emptied folder");
    // A nested project: its metadata folder is ignored by name, and everything in it stays.
    t.write("nested/.karvo/KARVOACTCMT", "its own history");
    t.write("nested/.karvo/objects/ab/cdef", "an object of its own");
    t.write("nested/drawing.txt", "not ignored, goes");
    switch_ok(base);
    // The whole map is compared, so whatever is not listed must be gone: extra.txt,
    // later/plain.txt, nested/drawing.txt and the folder later/deeper, in which nothing ignored
    // was left to keep it.
    EXPECT_EQ(snapshot(), (Snapshot{{"keep.txt", "committed"},
                                    {"gone.txt", "committed"},
                                    {"notes.bak", "ignored, survives"},
                                    {"later", "<dir>"},
                                    {"later/inside.bak", "ignored, keeps its folder"},
                                    {"nested", "<dir>"},
                                    {"nested/.karvo", "<dir>"},
                                    {"nested/.karvo/KARVOACTCMT", "its own history"},
                                    {"nested/.karvo/objects", "<dir>"},
                                    {"nested/.karvo/objects/ab", "<dir>"},
                                    {"nested/.karvo/objects/ab/cdef", "an object of its own"}}));
}

// A commit that recorded a nested project's metadata folder never writes it back: that folder
// belongs to the other project, whatever it holds now.
TEST_F(SwitchTest, AMetadataFolderInTheTargetIsNeverWritten) {
    t.write("nested/.karvo/KARVOACTCMT", "recorded");
    t.write("nested/drawing.txt", "v1");
    const std::string with_nested = commit_ok();
    t.remove("nested");
    t.write("other.txt", "x");
    commit_ok();

    // The nested folder is absent at this point, so everything found in it afterwards was written
    // by the switch.
    switch_ok(with_nested);
    EXPECT_EQ(snapshot(), (Snapshot{{"nested", "<dir>"}, {"nested/drawing.txt", "v1"}}));
}

TEST_F(SwitchTest, AFileOfTheTargetThatIsNowIgnoredIsNeitherCreatedNorRewritten) {
    t.write("plan.dwg", "v1");
    const std::string base = commit_ok();
    // The rule comes after the commit, so the commit holds plan.dwg while the folder's rules now
    // ignore it. The two switches below then meet the file once edited and once missing.
    test::write_file(paths::ignore_file_path(t.repo()), "*.dwg");
    t.write("plan.dwg", "v2, now ignored");
    switch_ok(base);
    EXPECT_EQ(test::read_file(t / "plan.dwg"), "v2, now ignored");
    t.remove("plan.dwg");
    switch_ok(base);
    EXPECT_FALSE(std::filesystem::exists(t / "plan.dwg"));
}

// The index leaves out what the rules of the switched folder ignore; a switch that writes or
// removes a rule file must not describe the folder by the rules it had before.
TEST_F(SwitchTest, TheIndexFollowsTheRuleFilesTheSwitchWritesOrRemoves) {
    for (int i = 0; i < 40; ++i) t.write("part" + std::to_string(i) + ".txt", "v1 " + std::to_string(i));
    // This is the file to watch: the first commit records it, and the rule file of the second
    // commit makes it ignored.
    t.write("draft.tmp", "committed before any rule");
    const std::string without_rules = commit_ok();
    t.write(".karvoignore", "*.tmp");
    for (int i = 0; i < 40; ++i) t.write("part" + std::to_string(i) + ".txt", "v2 " + std::to_string(i));
    const std::string with_rules = commit_ok();

    // Reads the index from disk at each call. An unreadable index gives an empty set, which would
    // satisfy the check that draft.tmp is absent; the check for .karvoignore catches that case.
    const auto index_paths = [this] {
        std::set<std::string> paths;
        if (auto index = read_index_file(t.repo())) {
            for (const Entry& entry : index->entries) paths.insert(entry.path);
        }
        return paths;
    };
    for (int round = 0; round < 5; ++round) {
        switch_ok(without_rules);
        // From the second round on, the switch starts with an index that leaves draft.tmp out. It
        // must come back, since the rule file has gone.
        EXPECT_TRUE(index_paths().contains("draft.tmp")) << "round " << round;
        switch_ok(with_rules);
        // Were the file gone from the folder, its absence from the index would say nothing about
        // the rules.
        ASSERT_TRUE(std::filesystem::exists(t / "draft.tmp"));
        EXPECT_FALSE(index_paths().contains("draft.tmp")) << "round " << round;
        EXPECT_TRUE(index_paths().contains(".karvoignore")) << "round " << round;
    }
}

TEST_F(SwitchTest, SwitchingToTheActiveCommitTouchesNoFile) {
    t.write("a.txt", "a");
    const std::string base = commit_ok();
    struct ::stat before {};
    ::stat((t / "a.txt").c_str(), &before);
    const std::string index_before = test::read_file(paths::index_path(t.repo()));
    switch_ok(base);
    struct ::stat after {};
    ::stat((t / "a.txt").c_str(), &after);
    // A file replaced by a new one of equal content would normally show another inode number, and
    // one rewritten in place another modification time.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(test::read_file(paths::index_path(t.repo())), index_before);
}

// Covers a file that becomes a folder, a folder with content that becomes a file, and an empty
// folder that becomes a file. A path must be cleared of its old kind before the new kind can be
// put there, so removal has to come before writing at these paths.
TEST_F(SwitchTest, FilesAndFoldersThatSwapPlacesAreRestoredBothWays) {
    t.write("thing", "a file");
    t.write("place/inner.txt", "inside a folder");
    std::filesystem::create_directories(t / "hollow");
    const std::string files_first = commit_ok();
    const Snapshot first_state = snapshot();

    t.remove("thing");
    t.write("thing/now-a-folder.txt", "x");
    t.remove("place");
    t.write("place", "now a file");
    t.remove("hollow");
    t.write("hollow", "an empty folder became a file");
    const std::string folders_first = commit_ok();
    const Snapshot second_state = snapshot();

    switch_ok(files_first);
    EXPECT_EQ(snapshot(), first_state);
    switch_ok(folders_first);
    EXPECT_EQ(snapshot(), second_state);
}

// Another switch running, or one killed: the answer says so instead of claiming a switch.
TEST_F(SwitchTest, ASwitchWhileTheLockIsHeldFailsAndChangesNothing) {
    t.write("a.txt", "1");
    const std::string base = commit_ok();
    t.write("a.txt", "22");
    auto held = acquire_lock(lock_path(t.repo(), kSwitchLock));
    ASSERT_TRUE(held);
    // The folder holds "22", which no commit has, so a switch that wrote before looking at the
    // lock would lose it and the comparison would fail.
    const Snapshot before = snapshot();
    auto s = switch_commit(t.repo(), base);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().display(), "lock file already exists " + lock_path(t.repo(), kSwitchLock).string());
    EXPECT_EQ(snapshot(), before);
}

// A step that fails after the checks (here a file whose stored object is damaged, which only its
// read finds) ends the switch with an error, never success; the active commit stays, and the status
// shows exactly the files that differ from it, the ones already written included.
TEST_F(SwitchTest, AFailurePartWayIsAnErrorAndTheStatusShowsWhatDiffers) {
    t.write("a.txt", "target");
    t.write("b.txt", "target, damaged in the store");
    const std::string target = commit_ok();
    t.write("a.txt", "now, longer");
    t.write("b.txt", "now");
    const std::string now = commit_ok();
    // The target's own tree gives the id of the recorded b.txt, and the id gives the place of its
    // object in the store.
    const auto object =
        object_path(paths::objects_dir(t.repo()), *read_commit_tree(t.repo(), target)->blobs.at(t.key("b.txt")).hash);
    ASSERT_TRUE(object);
    // Adds the owner's write permission first, so that a stored object kept read-only can be
    // overwritten.
    std::filesystem::permissions(*object, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    test::write_file(*object, "not the object it is named after");

    auto s = switch_commit(t.repo(), target);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().display(), "io error");
    EXPECT_EQ(test::read_file(paths::active_commit_path(t.repo())), now);
    // The switch had restored a.txt before it failed on b.txt, and it does not take that write
    // back.
    EXPECT_EQ(test::read_file(t / "a.txt"), "target");
    EXPECT_EQ(test::read_file(t / "b.txt"), "now");
    auto changes = need_commit(t.repo());
    ASSERT_TRUE(changes);
    EXPECT_TRUE(changes->changed);
    std::set<std::string> shown;
    for (const auto& [path, status] : changes->shown) shown.insert(path);
    // The active commit is still the second one. b.txt matches it and is not shown; a.txt already
    // holds the target's text and is.
    EXPECT_EQ(shown, (std::set<std::string>{t.key("a.txt")}));
}

TEST_F(SwitchTest, ACommitThatNoReferenceReachesIsNotFoundAndNothingChanges) {
    t.write("a.txt", "1");
    commit_ok();
    t.write("a.txt", "2");
    const Snapshot before = snapshot();
    // A long id of hexadecimal digits, a two-letter one and one shaped like a path must all get
    // the same answer, with the id repeated as it was given.
    for (const std::string id : {std::string(64, 'a'), std::string("zz"), std::string("../../etc")}) {
        auto s = switch_commit(t.repo(), id);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().error_case(), ErrorCase::CommitNotFound);
        EXPECT_EQ(s.error().display(), "commit not found " + id);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(lock_exists(lock_path(t.repo(), kSwitchLock)));
}

TEST_F(SwitchTest, ADamagedObjectStoreFailsTheSwitchWithAnErrorAndKeepsTheActiveCommit) {
    t.write("a.txt", "alpha");
    t.write("b.txt", "bravo");
    const std::string base = commit_ok();
    t.write("c.txt", "charlie");
    const std::string next = commit_ok();
    t.remove("a.txt");
    // Must run while b.txt is still in the folder, because the file's content leads to the object.
    // The content has not changed since the first commit, so this is the very object that the
    // switch will need.
    const auto blob = hash_object(t / "b.txt", kBlob, false, paths::objects_dir(t.repo()));
    ASSERT_TRUE(blob);
    // The blob of a file that the switch must create is gone.
    std::filesystem::remove(blob->object_file);
    // With the file left in place, the switch could keep it, as it already matches the target, and
    // would not need the missing object.
    t.remove("b.txt");
    auto s = switch_commit(t.repo(), base);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().error_case(), ErrorCase::Io);
    EXPECT_EQ(test::read_file(paths::active_commit_path(t.repo())), next);
    EXPECT_FALSE(lock_exists(lock_path(t.repo(), kSwitchLock)));

    // A truncated tree object makes status, commit and switch fail orderly.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(paths::objects_dir(t.repo()))) {
        // Halves every object, not just the trees. The record of the active commit was read
        // unharmed above and is not cut here, so the calls below still know which commit to look
        // for and fail on its objects.
        if (entry.is_regular_file()) std::filesystem::resize_file(entry.path(), entry.file_size() / 2);
    }
    // These calls must return errors and not throw, as an exception would end the test here.
    EXPECT_FALSE(need_commit(t.repo()));
    EXPECT_FALSE(create_commit(t.repo(), "m", "a"));
    EXPECT_FALSE(switch_commit(t.repo(), next));
    // The commit that failed just above must not leave its lock file behind.
    EXPECT_FALSE(lock_exists(lock_path(t.repo(), kCommitLock)));
}

}  // namespace
}  // namespace karvo
