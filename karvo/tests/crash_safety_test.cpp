// Crash safety: a process that commits, switches, rewords, deletes and collects garbage is killed
// at random points; every time, the repository must open, its metadata files must parse, its object
// files must hold what their names say, and every listed commit must switch back to the bytes it
// recorded. A stale lock file is the only leftover allowed.
//
// The working process is this test program run again (see fresh_process.hpp), running only the
// disabled loop below.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include "base/env.hpp"
#include "karvo/commit.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/gc.hpp"
#include "karvo/head.hpp"
#include "karvo/index.hpp"
#include "karvo/lock.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/fresh_process.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkdirVariable = "KARVO_CRASH_WORKDIR";
constexpr const char* kRecordsVariable = "KARVO_CRASH_RECORDS";
constexpr const char* kSeedVariable = "KARVO_CRASH_SEED";

const std::vector<std::string> kFileNames = {"a.txt", "b.txt", "d/c.txt", "d/e/f.bin", "g.txt"};

std::string random_bytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>('a' + random() % 26);
    return bytes;
}

// Copies the work directory (metadata aside) to `records/<tree id>`: the bytes a switch to any
// commit of that tree must give back. The copy appears whole or not at all.
void record_tree(const fs::path& workdir, const fs::path& records, const std::string& tree) {
    const fs::path target = records / tree;
    if (fs::exists(target)) return;
    const fs::path temp = records / (tree + ".partial");
    fs::remove_all(temp);
    fs::create_directories(temp);
    for (auto it = fs::recursive_directory_iterator(workdir); it != fs::recursive_directory_iterator(); ++it) {
        const auto relative = fs::relative(it->path(), workdir);
        if (relative == paths::kMetadataDir) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            fs::create_directories(temp / relative);
        else
            fs::copy_file(it->path(), temp / relative);
    }
    fs::rename(temp, target);
}

std::string pick(std::mt19937& random, const std::vector<Commit>& commits) {
    return commits.empty() ? std::string() : commits[random() % commits.size()].hash;
}

// The work that gets killed: runs until its process is killed.
TEST(CrashSafetyLoop, DISABLED_WorkUntilKilled) {
    const auto workdir = env::get(kWorkdirVariable);
    const auto records = env::get(kRecordsVariable);
    const auto seed = env::get(kSeedVariable);
    if (!workdir || !records || !seed) GTEST_SKIP() << "only run by the crash safety test";
    auto repo = open_repository(*workdir, false);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    std::mt19937 random(static_cast<std::uint32_t>(std::stoul(*seed)));
    for (int step = 0;; ++step) {
        auto listed = get_commits(*repo);
        const std::vector<Commit> commits = listed ? *listed : std::vector<Commit>{};
        switch (random() % 10) {
            case 0:
            case 1:
            case 2:
            case 3: {
                for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
                    const fs::path file = fs::path(*workdir) / kFileNames[random() % kFileNames.size()];
                    if (random() % 4 == 0) {
                        fs::remove(file);
                    } else {
                        // Sizes on both sides of the parallel hashing threshold.
                        test::write_file(
                            file, random_bytes(random, random() % 2 ? random() % 200 : 16384 + random() % 30000));
                    }
                }
                auto id = create_commit(*repo, "step " + std::to_string(step), "crash test");
                if (!id) break;
                auto raw = read_commit_object(paths::objects_dir(*repo), *id);
                ASSERT_TRUE(raw);
                auto commit = parse_commit(*raw);
                ASSERT_TRUE(commit);
                record_tree(*workdir, *records, commit->tree);
                break;
            }
            case 4:
            case 5: (void)switch_commit(*repo, pick(random, commits)); break;
            case 6: (void)edit_commit(*repo, pick(random, commits), "reworded " + std::to_string(step)); break;
            case 7:
                // Deleting the last commit is allowed, but would leave nothing to check.
                if (commits.size() > 1) (void)delete_commit(*repo, pick(random, commits));
                break;
            case 8: (void)garbage_collect(*repo); break;
            default: (void)workdir_status(*repo); break;
        }
    }
}

bool is_hex_id(std::string_view text) { return std::regex_match(std::string(text), std::regex("[0-9a-f]{64}")); }

// Every object file holds content whose id, under one of the kinds, is its name.
void expect_objects_match_their_names(const Repository& repo) {
    const fs::path objects = paths::objects_dir(repo);
    for (const auto& entry : fs::recursive_directory_iterator(objects)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().parent_path().filename().string() + entry.path().filename().string();
        bool matched = false;
        for (auto kind : {kBlob, kTree, kCommit}) {
            auto hashed = hash_object(entry.path(), kind, false, objects);
            if (hashed && id_to_hex(hashed->id) == name) matched = true;
        }
        EXPECT_TRUE(matched) << "object file does not hold its content: " << entry.path();
    }
}

// The state the killed process left: only a lock may be stale, and every metadata file parses.
void expect_repository_whole(const fs::path& workdir) {
    auto opened = open_repository(workdir, false);
    ASSERT_TRUE(opened) << opened.error().diagnostic();
    const Repository& repo = *opened;
    ASSERT_TRUE(cleanup_lock_files(repo));
    EXPECT_FALSE(is_locked(repo));
    // Nor may a killed writer's temporary file outlive the cleanup.
    for (const auto& entry : fs::recursive_directory_iterator(paths::metadata_dir(repo))) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp")) << "left over: " << entry.path();
    }

    for (const auto& reference : list_references(repo)) {
        EXPECT_TRUE(is_hex_id(reference.target)) << diagnostic(reference);
    }
    auto head = get_head(repo);
    ASSERT_TRUE(head) << head.error().diagnostic();
    EXPECT_FALSE(head->empty());
    auto active = get_active_commit(repo);
    ASSERT_TRUE(active) << active.error().diagnostic();
    EXPECT_TRUE(is_hex_id(*active)) << *active;
    // The active commit is never deleted nor left behind by a rewrite: its object is stored.
    auto raw = read_commit_object(paths::objects_dir(repo), *active);
    ASSERT_TRUE(raw) << *active << ": " << raw.error().diagnostic();
    EXPECT_TRUE(parse_commit(*raw)) << *active;
    auto index = read_index_file(repo);
    EXPECT_TRUE(index) << index.error().diagnostic();
    auto commits = get_commits(repo);
    ASSERT_TRUE(commits) << commits.error().diagnostic();
    EXPECT_FALSE(commits->empty());
}

// Every listed commit switches back to the bytes recorded for its tree.
void expect_commits_switch_back(const fs::path& workdir, const fs::path& records) {
    auto opened = open_repository(workdir, false);
    ASSERT_TRUE(opened);
    auto commits = get_commits(*opened);
    ASSERT_TRUE(commits);
    int compared = 0;
    for (const auto& commit : *commits) {
        auto switched = switch_commit(*opened, commit.hash);
        ASSERT_TRUE(switched) << commit.hash << ": " << switched.error().diagnostic();
        const fs::path recorded = records / commit.tree;
        // A kill between a commit and its record leaves a commit without one.
        if (!fs::exists(recorded)) continue;
        EXPECT_EQ(test::folder_snapshot(workdir), test::folder_snapshot(recorded)) << commit.hash;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(CrashSafetyTest, KillingTheWorkAtRandomPointsNeverDamagesTheRepository) {
    test::TestRepository t;
    const fs::path scratch = t.workdir().parent_path();
    const fs::path records = scratch / "records";
    const fs::path child_temp = scratch / "child-temp";
    fs::create_directories(records);
    fs::create_directories(child_temp);
    t.write("a.txt", "first");
    auto first = create_commit(t.repo(), "first", "crash test");
    ASSERT_TRUE(first);
    record_tree(t.workdir(), records, get_commit(t.repo(), *first)->tree);

    std::mt19937 random(20240611);
    constexpr int kKills = 40;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        test::FreshProcess child("CrashSafetyLoop.DISABLED_WorkUntilKilled", {{kWorkdirVariable, t.workdir().string()},
                                                                              {kRecordsVariable, records.string()},
                                                                              {kSeedVariable, std::to_string(round)},
                                                                              {"TMPDIR", child_temp.string()}});
        ASSERT_TRUE(child.started());
        // Past the program's start-up, then anywhere in the work.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 400));
        child.kill();
        const auto outcome = child.wait();
        ASSERT_EQ(outcome.signal, SIGKILL) << "the work ended by itself: " << outcome.description();
        expect_repository_whole(t.workdir());
        if (HasFatalFailure()) return;
        if (round % 10 == 9) {
            expect_objects_match_their_names(t.repo());
            expect_commits_switch_back(t.workdir(), records);
        }
    }
}

}  // namespace
}  // namespace karvo
