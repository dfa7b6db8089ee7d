/*
 * Exercises creating a file that must not exist yet, with its bytes prepared in a separate
 * temporary folder. Each case starts from a fresh directory with an empty tmp inside, calls
 * create_file_atomically, and then checks both the target and that tmp is empty again. Failures
 * are told apart by the errno of their I/O source.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "karvo/atomic_file.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

bool is_empty_dir(const fs::path& dir) { return fs::is_empty(dir); }

TEST(CreateFileAtomically, WritesANewFileWholeAndLeavesNoTemporaryBehind) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    ASSERT_TRUE(create_file_atomically(dir / "new", "{\"a\":1}", dir / "tmp"));
    EXPECT_EQ(read_file(dir / "new"), "{\"a\":1}");
    EXPECT_TRUE(is_empty_dir(dir / "tmp"));
}

TEST(CreateFileAtomically, RefusesEveryKindOfExistingEntryAndChangesNothing) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    write_file(dir / "file", "old");
    fs::create_directory(dir / "folder");
    // The target is never made, so a check that follows links would take this name for free.
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* name : {"file", "folder", "dangling"}) {
        SCOPED_TRACE(name);
        auto created = create_file_atomically(dir / name, "new", dir / "tmp");
        ASSERT_FALSE(created);
        ASSERT_NE(created.error().io_source(), nullptr);
        EXPECT_EQ(created.error().io_source()->code, EEXIST);
        EXPECT_TRUE(is_empty_dir(dir / "tmp"));
    }
    EXPECT_EQ(read_file(dir / "file"), "old");
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    // Nothing was written through the dangling link.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(CreateFileAtomically, FailureToPublishRemovesTheTemporaryFile) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    // The parent folder is absent while tmp is usable, so the failure is ENOENT and not EEXIST.
    auto created = create_file_atomically(dir / "missing" / "new", "x", dir / "tmp");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().io_source()->code, ENOENT);
    EXPECT_TRUE(is_empty_dir(dir / "tmp"));
}

TEST(CreateFileAtomically, OfManyRacingCallersExactlyOneWins) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    std::atomic<int> winners{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        // The index is captured by value because the loop changes it while threads run; the rest
        // is shared by reference and outlives the joins below.
        threads.emplace_back([&, i] {
            auto created = create_file_atomically(dir / "contended", "writer " + std::to_string(i), dir / "tmp");
            if (created) {
                ++winners;
            } else if (created.error().io_source() != nullptr && created.error().io_source()->code == EEXIST) {
                // Any other error is counted nowhere, so the totals of 1 and 15 would not be met.
                ++refused;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(refused.load(), 15);
    // Any thread may win, so only the common prefix is checked.
    EXPECT_EQ(read_file(dir / "contended").rfind("writer ", 0), 0u);
    EXPECT_TRUE(is_empty_dir(dir / "tmp"));
}

}  // namespace
}  // namespace karvo
