/*
 * Exercises lock files in a temporary repository: taking one creates a file, and destroying the
 * returned LockFile removes it. Most tests take a lock in an inner scope and look at the disk
 * after the scope closes. The rest cover refusal while a lock exists, racing threads, the log
 * lines, and cleanup_lock_files, which clears locks and temporary files that no running process
 * owns. The metadata folder has to exist before a lock can be taken, so the fixture creates it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "karvo/lock.hpp"
#include "karvo/paths.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

class LockTest : public ::testing::Test {
protected:
    // acquire_lock does not create the folder; without this step each attempt would end in the Io
    // error that AMissingMetadataFolderIsAnIoError expects.
    void SetUp() override { std::filesystem::create_directories(paths::metadata_dir(repo_)); }
    // Must stay declared before repo_, which is built from its path.
    test::TempDir dir_;
    Repository repo_{Config{}, dir_.path()};
};

TEST_F(LockTest, ALockIsReleasedOnEveryWayOutAndCanBeTakenAgain) {
    const auto path = lock_path(repo_, kCommitLock);
    EXPECT_EQ(path, dir_.path() / ".karvo" / "COMMIT.lock");
    {
        auto lock = acquire_lock(path);
        ASSERT_TRUE(lock);
        EXPECT_EQ(test::read_file(path), "1");
        // The refusal holds within one process too: what counts is that the file exists, not who
        // made it.
        auto second = acquire_lock(path);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().display(), "lock file already exists " + path.string());
    }
    EXPECT_FALSE(lock_exists(path));
    // The returned lock is a temporary, so it is released again at the end of this statement.
    EXPECT_TRUE(acquire_lock(path));
}

TEST_F(LockTest, ExactlyOneOfManyRacingTakersWins) {
    const auto path = lock_path(repo_, kSwitchLock);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> winners{0}, refused{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        // Keeps the winner's lock alive until all threads have tried. If it died with the thread's
        // lambda, the file would vanish and a late thread could win as well. Each thread writes
        // only its own slot, so the vector needs no mutex.
        std::vector<std::optional<LockFile>> held(8);
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                // Spins so that the threads reach acquire_lock close together instead of in the
                // order they were started.
                while (!go) {}
                auto lock = acquire_lock(path);
                if (lock) {
                    ++winners;
                    held[t].emplace(std::move(*lock));
                } else if (lock.error().error_case() == ErrorCase::LockfileAlreadyExists) {
                    ++refused;
                }
            });
        }
        go = true;
        for (auto& th : threads) th.join();
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(refused, 7);
        // Releases the winner's lock, without which the next round would have no winner.
        held.clear();
        EXPECT_FALSE(lock_exists(path));
    }
}

TEST_F(LockTest, IsLockedSeesEitherFile) {
    EXPECT_FALSE(is_locked(repo_));
    {
        auto s = acquire_lock(lock_path(repo_, kSwitchLock));
        EXPECT_TRUE(is_locked(repo_));
    }
    {
        auto c = acquire_lock(lock_path(repo_, kCommitLock));
        EXPECT_TRUE(is_locked(repo_));
    }
    EXPECT_FALSE(is_locked(repo_));
}

TEST_F(LockTest, CleanupRemovesBothAndAFolderNamedLikeALockIsAnError) {
    // Nothing to remove is a success, not an error.
    EXPECT_TRUE(cleanup_lock_files(repo_));
    test::write_file(lock_path(repo_, kSwitchLock), "1");
    test::write_file(lock_path(repo_, kCommitLock), "1");
    EXPECT_TRUE(cleanup_lock_files(repo_));
    EXPECT_FALSE(is_locked(repo_));

    // A folder at the lock's path blocks taking the lock just as a file does, but cleanup does not
    // remove it and reports Io.
    std::filesystem::create_directories(lock_path(repo_, kSwitchLock));
    test::write_file(lock_path(repo_, kCommitLock), "1");
    auto blocked = acquire_lock(lock_path(repo_, kSwitchLock));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().error_case(), ErrorCase::LockfileAlreadyExists);
    auto cleaned = cleanup_lock_files(repo_);
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error().error_case(), ErrorCase::Io);
    EXPECT_TRUE(lock_exists(lock_path(repo_, kCommitLock)));  // a failure on SWITCH leaves COMMIT
}

TEST_F(LockTest, AMissingMetadataFolderIsAnIoError) {
    std::filesystem::remove_all(paths::metadata_dir(repo_));
    auto lock = acquire_lock(lock_path(repo_, kCommitLock));
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().error_case(), ErrorCase::Io);
}

TEST_F(LockTest, TakingAndReleasingAreLoggedAndAFailedReleaseIsOnlyLogged) {
    test::LogCapture log("debug");
    const auto path = lock_path(repo_, kCommitLock);
    {
        // Declared before the second lock, so that lock is destroyed first and its failed release
        // still reaches the capture.
        auto guard = log.guard();
        { auto lock = acquire_lock(path); }
        auto lock = acquire_lock(path);
        ASSERT_TRUE(lock);
        // Takes the file away behind the lock's back. The release at the end of the scope then
        // finds nothing to remove, and a destructor has no way to return that error.
        std::filesystem::remove(lock->path());
    }
    const std::string text = log.text();
    EXPECT_THAT(text, ::testing::HasSubstr("DEBUG karvo::utils::lock: Created lockfile: " + path.string()));
    EXPECT_THAT(text, ::testing::HasSubstr("DEBUG karvo::utils::lock: Removed lockfile: " + path.string()));
    EXPECT_THAT(text,
                ::testing::HasSubstr(
                    "ERROR karvo::utils::lock: Failed to remove lockfile: No such file or directory (os error 2)"));
    EXPECT_FALSE(lock_exists(path));
}

TEST_F(LockTest, CleanupAlsoRemovesTemporaryFilesOfWritersThatAreGoneAndKeepsOthers) {
    // A process id that no longer runs: a child that has exited and been waited for.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test program.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto metadata = paths::metadata_dir(repo_);
    const auto objects = paths::objects_dir(repo_);
    // The middle number is the process id that cleanup checks; the last one only tells files of
    // one process apart.
    const std::string stale = ".tmp-" + std::to_string(gone) + "-3";
    const std::string running = ".tmp-" + std::to_string(::getpid()) + "-4";
    // A live process other than this one: cleanup must ask whether the writer runs, not whether
    // the writer is itself.
    const std::string parent = ".tmp-" + std::to_string(::getppid()) + "-5";
    // The last three names hold no process id after ".tmp-", or lack the prefix, so cleanup cannot
    // tie them to a writer that is gone and must keep them.
    for (const auto& name :
         {stale, running, parent, std::string(".tmp-x-1"), std::string(".tmp-"), std::string("KARVOHEAD")}) {
        test::write_file(metadata / name, "x");
    }
    // The objects folder is swept as well as the metadata folder.
    test::write_file(objects / stale, "x");
    test::write_file(lock_path(repo_, kCommitLock), "1");

    ASSERT_TRUE(cleanup_lock_files(repo_));
    EXPECT_FALSE(is_locked(repo_));
    EXPECT_FALSE(std::filesystem::exists(metadata / stale));
    EXPECT_FALSE(std::filesystem::exists(objects / stale));
    for (const auto& kept :
         {running, parent, std::string(".tmp-x-1"), std::string(".tmp-"), std::string("KARVOHEAD")}) {
        EXPECT_TRUE(std::filesystem::exists(metadata / kept)) << kept;
    }
}

}  // namespace
}  // namespace karvo
