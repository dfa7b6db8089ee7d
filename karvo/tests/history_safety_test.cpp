// Random sequences of commits, switches, rewords and deletions must never lose what a listed commit
// recorded.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/test_repository.hpp"
#include "support/trash_home.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

// Each commit's message starts with a token of its own ("c12"), which rewording keeps, so that a
// commit is recognised under every id it gets.
std::string token_of(const Commit& commit) { return commit.message.substr(0, commit.message.find_first_of(" \n")); }

class HistorySafety : public ::testing::Test {
protected:
    test::TestRepository t;
    std::mt19937 rng{20240611};
    std::map<std::string, Snapshot> recorded;  // token -> the work directory it recorded
    int next_token = 0;
    int rewords = 0;

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng() % n); }

    std::vector<Commit> listed() {
        auto commits = get_commits(t.repo());
        EXPECT_TRUE(commits) << commits.error().diagnostic();
        return commits.value_or(std::vector<Commit>{});
    }
    std::string active() { return get_active_commit(t.repo()).value_or(""); }

    void edit_work_directory() {
        static const std::vector<std::string> files = {"a.txt", "b.bin", "dir/c.txt", "dir/sub/d.txt", "e/f.txt"};
        static const std::vector<std::string> folders = {"dir", "e", "hollow", "dir/hollow"};
        for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
            switch (pick(4)) {
                case 0:
                case 1: {
                    std::string content(pick(300), '\0');
                    for (auto& byte : content) byte = static_cast<char>(rng());
                    t.write(files[pick(files.size())], content);
                    break;
                }
                case 2: t.remove(files[pick(files.size())]); break;
                default: {
                    const auto& folder = folders[pick(folders.size())];
                    if (pick(2) == 0)
                        t.remove(folder);
                    else
                        fs::create_directories(t / folder);
                }
            }
        }
    }

    void commit_changes() {
        edit_work_directory();
        const std::string token = fmt::format("c{}", next_token++);
        const auto made = commit(t.repo(), token, "tester");
        if (!made) {
            ASSERT_EQ(made.error().error_case(), ErrorCase::WorkdirIsClean) << made.error().diagnostic();
            return;
        }
        recorded[token] = test::folder_snapshot(t.workdir());
    }

    void switch_to(const Commit& commit) {
        const auto switched = switch_commit(t.repo(), commit.hash);
        ASSERT_TRUE(switched) << switched.error().diagnostic();
        ASSERT_EQ(test::folder_snapshot(t.workdir()), recorded.at(token_of(commit))) << token_of(commit);
        ASSERT_EQ(active(), commit.hash);
    }

    void reword(const Commit& commit) {
        const auto edited =
            edit_commit(t.repo(), commit.hash, fmt::format("{} reworded {}", token_of(commit), rewords++));
        ASSERT_TRUE(edited) << edited.error().diagnostic();
    }

    void remove(const Commit& commit) {
        const auto trash_before = test::trash_records();
        const auto deleted = delete_commit(t.repo(), commit.hash);
        ASSERT_TRUE(deleted) << deleted.error().diagnostic();
        recorded.erase(token_of(commit));
        // What this deletion's collection moved must be nothing that a listed commit still needs.
        const auto needed = reachable_object_files();
        for (const auto& [record, path] : test::trash_records()) {
            if (!trash_before.contains(record)) EXPECT_FALSE(needed.contains(path)) << path;
        }
    }

    // The object file of every listed commit, and of every tree and file it records; each must
    // be in the store.
    std::set<fs::path> reachable_object_files() {
        std::set<fs::path> files;
        const auto objects = paths::objects_dir(t.repo());
        const auto add = [&](const std::string& id) {
            const auto file = object_path(objects, id);
            ASSERT_TRUE(file);
            EXPECT_TRUE(fs::is_regular_file(*file)) << id;
            files.insert(*file);
        };
        for (const auto& commit : listed()) {
            add(commit.hash);
            const auto tree = read_commit_tree(t.repo(), commit.hash);
            EXPECT_TRUE(tree) << commit.hash;
            if (!tree) continue;
            for (const auto& records : {tree->trees, tree->blobs}) {
                for (const auto& [path, record] : records) {
                    if (record.hash) add(*record.hash);
                }
            }
        }
        return files;
    }

    // Every commit recorded and not deleted is listed, under exactly one id, and nothing else is.
    void expect_listing_matches_record() {
        std::multiset<std::string> tokens;
        for (const auto& commit : listed()) tokens.insert(token_of(commit));
        std::multiset<std::string> expected;
        for (const auto& [token, snapshot] : recorded) expected.insert(token);
        ASSERT_EQ(tokens, expected);
    }
};

TEST_F(HistorySafety, RandomRewritesNeverLoseARecordedCommit) {
    commit_changes();
    int switches = 0, deletions = 0, edits = 0;
    for (int step = 0; step < 150; ++step) {
        const auto commits = listed();
        ASSERT_FALSE(commits.empty());
        const Commit& chosen = commits[pick(commits.size())];
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3: commit_changes(); break;
            case 4:
            case 5: switch_to(chosen), ++switches; break;
            case 6:
            case 7: reword(chosen), ++edits; break;
            default:
                // The interface never offers to delete the active commit or the last one.
                if (chosen.hash == active() || commits.size() == 1) break;
                remove(chosen), ++deletions;
        }
        if (HasFatalFailure()) return;
        expect_listing_matches_record();
        if (HasFatalFailure()) return;
    }
    ASSERT_GT(switches, 10);
    ASSERT_GT(edits, 10);
    ASSERT_GT(deletions, 10);

    // Every listed commit still switches back to exactly the bytes it recorded.
    const auto commits = listed();
    EXPECT_GT(commits.size(), 10u);
    for (const auto& commit : commits) {
        switch_to(commit);
        if (HasFatalFailure()) return;
    }
    reachable_object_files();
    EXPECT_FALSE(is_locked(t.repo()));
}

}  // namespace
}  // namespace karvo
