/*
 * Builds a small history in a temporary repository, runs garbage_collect on it, and compares the
 * object files on disk and in the trash before and after. The fixture records which files the line
 * reachable from "main" needs before it adds an orphan commit, so the orphan's own objects are the
 * set difference. The first two tests cover what is moved and which file names count as objects.
 * The others cover failures, each of which must leave the store exactly as it was, because a
 * partial view of what is reachable could cost recorded data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/compare.hpp"
#include "karvo/gc.hpp"
#include "karvo/lock.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "support/folder_state.hpp"
#include "support/history.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "support/trash_home.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::blob_id;
using test::commit_files;
using test::object_file;

// Links are not followed into folders, and is_directory looks through a link, so a link to a file
// is counted as a file. Throws if the folder is missing.
std::set<fs::path> files_below(const fs::path& folder) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.insert(entry.path());
    }
    return files;
}

// A line A -> B that "main" reaches, and beside it a commit that no reference reaches. The orphan
// shares one file with the line and has a file and a folder of its own.
class GarbageCollect : public ::testing::Test {
protected:
    test::TempDir dir;
    Repository repo = test::make_repository(dir.path());
    fs::path objects = paths::objects_dir(repo);
    std::string a = commit_files(repo, {{"shared.txt", "shared"}, {"a.txt", "only a"}}, {}, "a", 1000);
    std::string b = commit_files(repo, {{"shared.txt", "shared"}, {"sub/c.txt", "c"}}, {a}, "b", 2000);
    // Members are initialised in the order they are declared, so this listing must stay between b
    // and orphan. Moved below orphan, it would count the orphan's files as reachable, and
    // orphan_objects() would come out empty.
    std::set<fs::path> reachable = files_below(objects);
    std::string orphan =
        commit_files(repo, {{"shared.txt", "shared"}, {"o.txt", "only orphan"}, {"odir/x.txt", "ox"}}, {}, "o", 3000);

    // The member initialisers have already made the commits, so b exists when "main" is pointed at
    // it.
    void SetUp() override { ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "main", b)); }

    std::set<fs::path> orphan_objects() const {
        std::set<fs::path> own;
        for (const auto& file : files_below(objects)) {
            if (!reachable.contains(file)) own.insert(file);
        }
        return own;
    }
    // The trashed files that came from this repository.
    std::set<fs::path> trashed_here() const {
        std::set<fs::path> here;
        for (const auto& path : test::trashed_paths()) {
            // The trash may hold files of other tests as well, so only original paths under this
            // store count.
            if (path.native().starts_with(objects.native())) here.insert(path);
        }
        return here;
    }
};

TEST_F(GarbageCollect, MovesWhatNoListedCommitReachesToTheTrash) {
    const auto own = orphan_objects();
    // Its commit, its two trees and its two files; the shared file is the line's.
    ASSERT_EQ(own.size(), 5u);
    ASSERT_TRUE(own.contains(object_file(repo, orphan)));
    ASSERT_TRUE(own.contains(object_file(repo, blob_id("only orphan"))));

    ASSERT_TRUE(garbage_collect(repo));
    EXPECT_EQ(files_below(objects), reachable);
    EXPECT_EQ(trashed_here(), own);
    // The folders they were in stay, empty or not.
    for (const auto& file : own) EXPECT_TRUE(fs::is_directory(file.parent_path())) << file;
    // A lock left behind would make the next run fail with LockfileAlreadyExists.
    EXPECT_FALSE(lock_exists(lock_path(repo, kCommitLock)));

    // A second run finds nothing more.
    ASSERT_TRUE(garbage_collect(repo));
    EXPECT_EQ(files_below(objects), reachable);
}

TEST_F(GarbageCollect, OnlyFilesNamedLikeObjectsAreCandidates) {
    // Clears the orphan out first, so that the second run has only the strays below to decide on.
    ASSERT_TRUE(garbage_collect(repo));
    const std::string hex62(62, 'd');
    const fs::path outside = dir / "outside.txt";
    test::write_file(outside, "not in the store");
    struct Case {
        fs::path path;
        bool moved;
    };
    // An object file sits in a folder of two hex digits under a name of the other 62. The paths
    // that must stay break that shape in one way each: 64 digits with no folder, 2 + 2 + 60 split
    // over two folders, 3 + 61 split in the wrong place, and a name that is not hex at all.
    const std::vector<Case> cases = {
        {objects / "ab" / hex62, true},
        {objects / "AB" / std::string(62, 'D'), true},  // no reachable id is written in capitals
        {objects / std::string(64, 'd'), false},
        {objects / "ab" / "cd" / std::string(60, 'd'), false},
        {objects / "abc" / std::string(61, 'd'), false},
        {objects / "ef" / "\xff\xfe-not-utf8", false},
    };
    for (const auto& c : cases) test::write_file(c.path, "stray");
    fs::create_directories(objects / "cd");
    // The link has a proper object name, but it is not a regular file. Neither the link nor the
    // file it points to may be moved.
    fs::create_symlink(outside, objects / "cd" / hex62);

    ASSERT_TRUE(garbage_collect(repo));
    const auto trashed = trashed_here();
    for (const auto& c : cases) {
        EXPECT_EQ(trashed.contains(c.path), c.moved) << c.path;
        EXPECT_EQ(fs::exists(c.path), !c.moved) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(objects / "cd" / hex62));
    EXPECT_EQ(test::read_file(outside), "not in the store");
}

TEST_F(GarbageCollect, MovesNothingWhenAListedCommitsTreeCannotBeRead) {
    const auto root_of = [&](const std::string& commit) { return object_file(repo, get_commit(repo, commit)->tree); };
    const auto diff = diff_commits(repo, b, a);
    ASSERT_TRUE(diff);
    // "sub" exists in b and not in a, so its record is on the first side of the diff, and the
    // object path there is the file of the folder's tree.
    const fs::path sub_tree = diff->at((repo.workdir / "sub").native()).first->object_path;
    struct Case {
        std::string what;
        fs::path tree;
    };
    const std::vector<Case> cases = {
        {"the root tree of the first commit", root_of(a)},
        {"the tree of a folder of the second", sub_tree},
    };
    for (const auto& c : cases) {
        const fs::path aside = dir / "aside";
        // Only one tree is missing at a time: it is put back at the end of the round, so the
        // second case fails because of the nested tree alone.
        fs::rename(c.tree, aside);
        const auto before = test::snapshot(objects);
        const auto collected = garbage_collect(repo);
        ASSERT_FALSE(collected) << c.what;
        EXPECT_EQ(collected.error().display(), "failed to collect garbage") << c.what;
        EXPECT_EQ(test::snapshot(objects), before) << c.what;
        EXPECT_TRUE(trashed_here().empty()) << c.what;
        fs::rename(aside, c.tree);
    }
    // With both trees back the same store is collected normally, which shows that the missing
    // trees caused the failures and that the failed runs did no lasting harm.
    ASSERT_TRUE(garbage_collect(repo));
    EXPECT_EQ(files_below(objects), reachable);
}

TEST_F(GarbageCollect, MovesNothingWhenAReferenceNamesAMissingCommit) {
    const std::string missing(64, '9');
    // The reference is well formed and only its target is absent, so the error is about the commit
    // and names its id, unlike the damaged reference in the next test.
    ASSERT_TRUE(update_reference(repo, RefType::Tag, "broken", missing));
    const auto before = test::snapshot(objects);
    const auto collected = garbage_collect(repo);
    ASSERT_FALSE(collected);
    EXPECT_EQ(collected.error().display(), "commit not found " + missing);
    EXPECT_EQ(test::snapshot(objects), before);
}

TEST_F(GarbageCollect, MovesNothingWhileAReferenceCannotBeRead) {
    // The orphan's line, as a reference whose bytes were damaged: what it reached is unknown now.
    test::write_file(paths::refs_dir(repo) / "heads" / "orphan-line", orphan.substr(0, 20) + "\xFF\xFE");
    const auto before = test::snapshot(objects);
    const auto collected = garbage_collect(repo);
    // Skipping the unreadable reference would turn the orphan's objects into garbage, although
    // that reference may be what keeps them. The whole run has to stop instead.
    ASSERT_FALSE(collected);
    EXPECT_EQ(collected.error().error_case(), ErrorCase::FailedToParseReference);
    EXPECT_EQ(test::snapshot(objects), before);
    EXPECT_TRUE(trashed_here().empty());
}

TEST_F(GarbageCollect, DoesNotRunWhileACommitHoldsItsLock) {
    const auto before = test::snapshot(objects);
    auto lock = acquire_lock(lock_path(repo, kCommitLock));
    ASSERT_TRUE(lock);
    const auto collected = garbage_collect(repo);
    ASSERT_FALSE(collected);
    EXPECT_EQ(collected.error().error_case(), ErrorCase::LockfileAlreadyExists);
    EXPECT_EQ(test::snapshot(objects), before);
    // The failed run must not remove a lock that it did not take, or a commit still at work would
    // lose its protection.
    EXPECT_TRUE(lock_exists(lock->path()));
}

// When moving to the trash fails, the objects are not deleted in some other way. The caller gets a
// general error, and the cause goes to the log.
TEST_F(GarbageCollect, ATrashThatTakesNothingLeavesEveryObjectInPlace) {
    test::LogCapture log;
    const auto guard = log.guard();
    const auto before = test::snapshot(objects);
    {
        test::BrokenTrash broken;
        const auto collected = garbage_collect(repo);
        ASSERT_FALSE(collected);
        EXPECT_EQ(collected.error().display(), "failed to collect garbage");
    }
    EXPECT_EQ(test::snapshot(objects), before);
    EXPECT_NE(log.text().find("remove unreachable object failed, err: "), std::string::npos);
}

}  // namespace
}  // namespace karvo
