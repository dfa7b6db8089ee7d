// Commits while the user goes on saving: what the index records must belong to the bytes that were
// stored, a file that never holds still fails the commit, and nothing is stored for a commit that is
// refused from the start.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "logging/clock.hpp"
#include "support/history.hpp"
#include "support/log_capture.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Every file below the objects folder, as relative paths.
std::vector<std::string> stored_objects(const Repository& repo) {
    std::vector<std::string> files;
    const auto objects = paths::objects_dir(repo);
    if (!fs::exists(objects)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(objects)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), objects).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string blob_of(const Repository& repo, const std::string& commit, const std::string& key) {
    auto tree = read_commit_tree(repo, commit);
    if (!tree) return "<no tree>";
    const auto found = tree->blobs.find(key);
    return found == tree->blobs.end() ? "<none>" : found->second.hash.value_or("<no id>");
}

TEST(CommitDuringSaves, ASaveOfTheSameSizeAfterTheFileWasReadShowsAsModifiedAndIsCommittedNext) {
    test::TestRepository t;
    t.write("big.bin", std::string(3 << 20, 'b'));  // keeps the pool busy beside the small file
    t.write("doc.txt", "first draft");
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(t / "doc.txt", long_ago);
    const fs::path first_object = test::object_file(t.repo(), test::blob_id("first draft"));

    // The save lands once the file's bytes are stored and before the commit ends: the calling
    // thread's log records are timed through this clock, and one is written after all files are
    // hashed. The save keeps an older time than the commit's own, as a copy keeping its time would,
    // so that only the recorded time (not the same-second guard of the scan) can reveal it.
    bool saved = false;
    std::string id;
    {
        test::LogCapture log("trace");
        auto guard = log.guard();
        log::ScopedClockForTesting clock([&] {
            if (!saved && fs::exists(first_object)) {
                t.write("doc.txt", "final draft");
                fs::last_write_time(t / "doc.txt", long_ago + std::chrono::minutes(30));
                saved = true;
            }
            return std::chrono::system_clock::now();
        });
        auto committed = create_commit(t.repo(), "first", "tester");
        ASSERT_TRUE(committed) << committed.error().diagnostic();
        id = *committed;
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(blob_of(t.repo(), id, t.key("doc.txt")), test::blob_id("first draft"));

    auto changes = need_commit(t.repo());
    ASSERT_TRUE(changes);
    EXPECT_THAT(changes->shown, ::testing::ElementsAre(::testing::Pair(t.key("doc.txt"), DiffStatus::Modified)));
    auto next = create_commit(t.repo(), "second", "tester");
    ASSERT_TRUE(next) << next.error().diagnostic();
    EXPECT_EQ(blob_of(t.repo(), *next, t.key("doc.txt")), test::blob_id("final draft"));
}

TEST(CommitDuringSaves, AFileThatKeepsChangingWhileReadFailsTheCommitAsADirtyFolderAndRecordsNothing) {
    // A loaded machine can leave the writer unscheduled for all three reads, and then the commit
    // rightly succeeds; so the scenario runs in fresh repositories until the writer kept up once.
    // Without the re-read rule every attempt succeeds and the test fails.
    for (int attempt = 0; attempt < 5; ++attempt) {
        test::TestRepository t;
        t.write("steady.txt", "steady");
        auto first = create_commit(t.repo(), "first", "tester");
        ASSERT_TRUE(first);
        const auto active_before = test::read_file(paths::active_commit_path(t.repo()));
        const auto index_before = test::read_file(paths::index_path(t.repo()));

        // Rewritten without pause for the whole commit, each write with a time of its own, so that
        // every read of it overlaps a change.
        t.write("busy.bin", std::string(8 << 20, 'x'));
        std::atomic<bool> stop{false};
        std::atomic<long> writes{0};
        std::thread writer([&] {
            const int fd = ::open((t / "busy.bin").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (long n = 1; !stop; ++n) {
                const char byte = static_cast<char>('a' + n % 26);
                (void)::pwrite(fd, &byte, 1, (n * 4099) % (8 << 20));
                const struct timespec times[2] = {{0, UTIME_OMIT},
                                                  {1'700'000'000 + n / 1'000'000'000, n % 1'000'000'000}};
                ::futimens(fd, times);
                writes = n;
            }
            ::close(fd);
        });
        while (writes < 100) std::this_thread::yield();
        auto refused = create_commit(t.repo(), "busy", "tester");
        stop = true;
        writer.join();

        if (refused) continue;
        EXPECT_EQ(refused.error().error_case(), ErrorCase::WorkdirIsDirty);
        EXPECT_EQ(refused.error().display(), "work directory is dirty");
        EXPECT_EQ(get_commits(t.repo())->size(), 1u);
        EXPECT_EQ(test::read_file(paths::active_commit_path(t.repo())), active_before);
        EXPECT_EQ(test::read_file(paths::index_path(t.repo())), index_before);
        return;
    }
    FAIL() << "a file rewritten during every read was committed in each of 5 attempts";
}

// A small file saved again and again while a run hashes it: whenever the run records the time the
// writer gave one version, the stored object holds that version's bytes. The versions share sizes
// in runs of four, so that only the metadata read again after the bytes can tell them apart.
TEST(CommitDuringSaves, ASmallFileReadDuringSavesIsStoredWithTheTimeOfItsOwnBytes) {
    test::TestRepository t;
    const auto objects = paths::objects_dir(t.repo());
    const std::string path = (t / "small.txt").string();
    constexpr long kFirstSecond = 1'000'000'000;
    auto version = [](long n) {
        const std::string number = std::to_string(n);
        return std::string(120 + (n / 4) % 3 * 7 - number.size(), static_cast<char>('a' + n % 26)) + number;
    };
    t.write("small.txt", version(0));
    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (long n = 1; !stop; ++n) {
            const std::string bytes = version(n);
            (void)::pwrite(fd, bytes.data(), bytes.size(), 0);
            (void)::ftruncate(fd, static_cast<off_t>(bytes.size()));
            const struct timespec times[2] = {{0, UTIME_OMIT}, {kFirstSecond + n, 0}};
            ::futimens(fd, times);
            writes = n;
            // Pauses now and then leave reads that see one version whole, besides those that overlap.
            if (n % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::close(fd);
    });
    while (writes < 100) std::this_thread::yield();
    int checked = 0;
    for (int round = 0; round < 2000 && checked < 500 && !testing::Test::HasFailure(); ++round) {
        const auto hashed = hash_files({path, path, path, path}, kBlob, true, objects);
        const long written = writes;
        for (const auto& result : hashed) {
            if (!result) continue;  // kept changing through every read: refused, which is sound
            const long n = result->stamp.mtime.tv_sec - kFirstSecond;
            // A time between a version's bytes and its own time belongs to no version.
            if (result->stamp.mtime.tv_nsec != 0 || n < 1 || n > written) continue;
            const std::string id = id_to_hex(result->id);
            auto stored = read_object(*object_path(objects, id), id, kBlob);
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, version(n)) << "recorded with the time of version " << n;
            EXPECT_EQ(result->stamp.size, stored->size());
            ++checked;
        }
    }
    stop = true;
    writer.join();
    EXPECT_GT(checked, 0);
}

TEST(CommitDuringSaves, AnAuthorWithALineFeedIsRefusedBeforeAnythingIsStored) {
    test::TestRepository t;
    t.write("a.txt", "alpha");
    t.write("dir/b.txt", "bravo");
    const auto before = stored_objects(t.repo());
    auto refused = create_commit(t.repo(), "m", "two\nlines");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error_case(), ErrorCase::InvalidCommitObject);
    EXPECT_EQ(stored_objects(t.repo()), before);
    EXPECT_FALSE(fs::exists(paths::active_commit_path(t.repo())));
}

TEST(CommitDuringSaves, AnObjectGrantsNoReadAccessItsFileDidNot) {
    test::TestRepository t;
    const mode_t saved_mask = ::umask(022);
    struct Case {
        const char* name;
        std::size_t size;  // both the in-memory path and the streamed one (more than a block)
        mode_t file_mode;
        mode_t object_mode;
    };
    const std::vector<Case> cases = {
        {"private.txt", 100, 0600, 0600},         {"private.bin", 3 << 20, 0600, 0600},
        {"group.txt", 200, 0640, 0640},           {"public.bin", (2 << 20) + 1, 0644, 0644},
        {"owner-only-read.txt", 300, 0400, 0600},
    };
    for (const auto& c : cases) {
        std::string content(c.size, 'm');
        content.replace(0, std::strlen(c.name), c.name);
        t.write(c.name, content);
        ::chmod((t / c.name).c_str(), c.file_mode);
    }
    auto id = create_commit(t.repo(), "modes", "tester");
    ::umask(saved_mask);
    ASSERT_TRUE(id) << id.error().diagnostic();
    for (const auto& c : cases) {
        struct stat st {};
        const auto object = test::object_file(t.repo(), blob_of(t.repo(), *id, t.key(c.name)));
        ASSERT_EQ(::stat(object.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.object_mode) << c.name;
    }
}

}  // namespace
}  // namespace karvo
