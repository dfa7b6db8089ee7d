// Commits, switches, rewords, deletions, comparisons, colour marks and status checks run at once
// from several threads, as the application's workers run them, must never lose a recorded commit or
// damage the store: every operation either does its work or refuses with a clear error, and once
// all are done every listed commit is whole and switches to exactly the bytes of its tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "karvo/commit_graph.hpp"
#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/marks.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

// Each commit's message starts with a token of its own ("c12"), which rewording keeps, so that a
// commit is recognised under every id it gets.
std::string token_of(const Commit& commit) { return commit.message.substr(0, commit.message.find_first_of(" \n")); }

// What every thread has seen, under one mutex: what was recorded and removed, and any answer that
// was neither success nor one of the operation's clear refusals.
struct Journal {
    std::mutex mutex;
    std::multiset<std::string> made;
    std::multiset<std::string> deleted;
    std::vector<std::string> unexpected;
    std::map<std::string, int> done;  // operation -> successes

    void success(const std::string& op) {
        std::lock_guard lock(mutex);
        ++done[op];
    }
    void unexpected_answer(const std::string& op, const KarvoError& error) {
        std::lock_guard lock(mutex);
        unexpected.push_back(op + ": " + error.diagnostic());
    }
};

class ConcurrentOperations : public ::testing::Test {
protected:
    test::TestRepository t;
    Journal journal;
    std::atomic<int> next_token{0};

    // A user's save: the folder it goes to may be removed by a switch at any moment, in which case
    // this save simply did not happen.
    void save(const std::string& relative, const std::string& content) {
        std::error_code ec;
        fs::create_directories((t / relative).parent_path(), ec);
        std::ofstream(t / relative, std::ios::binary | std::ios::trunc) << content;
    }

    void edit(std::mt19937& rng) {
        static const std::vector<std::string> files = {"a.txt",         "b.bin",   "dir/c.txt",
                                                       "dir/sub/d.txt", "e/f.txt", "e/g/h.txt"};
        for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
            const std::string& file = files[rng() % files.size()];
            if (rng() % 4 == 0) {
                std::error_code ec;
                fs::remove_all(t / file, ec);
                continue;
            }
            std::string content(rng() % 5000, '\0');
            for (auto& byte : content) byte = static_cast<char>(rng());
            save(file, content);
        }
    }

    std::vector<Commit> listed() {
        auto commits = get_commits(t.repo());
        if (!commits) {
            journal.unexpected_answer("list", commits.error());
            return {};
        }
        return *commits;
    }

    template <typename Answer>
    void judge(const std::string& op, const Answer& answer, std::initializer_list<ErrorCase> refusals) {
        if (answer) {
            journal.success(op);
            return;
        }
        for (const ErrorCase refusal : refusals) {
            if (answer.error().error_case() == refusal) return;
        }
        journal.unexpected_answer(op, answer.error());
    }

    void run_worker(unsigned seed, int steps) {
        std::mt19937 rng(seed);
        for (int step = 0; step < steps; ++step) {
            // Threads that ran in lock step would mostly meet each other's locks.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
            const auto commits = listed();
            if (commits.empty()) continue;
            const Commit& chosen = commits[rng() % commits.size()];
            switch (rng() % 12) {
                case 0:
                case 1:
                case 2: {
                    edit(rng);
                    const std::string token = fmt::format("c{}", next_token++);
                    const auto made = commit(t.repo(), token, "tester");
                    judge("commit", made,
                          {ErrorCase::LockfileAlreadyExists, ErrorCase::WorkdirIsClean, ErrorCase::WorkdirIsDirty});
                    if (made) {
                        std::lock_guard lock(journal.mutex);
                        journal.made.insert(token);
                    }
                    break;
                }
                case 3:
                case 4:
                    // Dirty: the edits of another thread not yet committed.
                    judge("switch", switch_commit(t.repo(), chosen.hash),
                          {ErrorCase::LockfileAlreadyExists, ErrorCase::WorkdirIsDirty, ErrorCase::CommitNotFound});
                    break;
                case 5:
                case 6:
                    judge("reword",
                          edit_commit(t.repo(), chosen.hash, fmt::format("{} reworded {}", token_of(chosen), step)),
                          {ErrorCase::LockfileAlreadyExists, ErrorCase::CommitNotFound});
                    break;
                case 7:
                case 8: {
                    if (commits.size() < 3) break;
                    // The active commit refuses (it may have become active since the listing).
                    const auto deleted = delete_commit(t.repo(), chosen.hash);
                    judge("delete", deleted,
                          {ErrorCase::LockfileAlreadyExists, ErrorCase::CommitNotFound,
                           ErrorCase::InsufficientPermissions});
                    if (deleted) {
                        std::lock_guard lock(journal.mutex);
                        journal.deleted.insert(token_of(chosen));
                    }
                    break;
                }
                case 9:
                    // A commit deleted while it is read loses its objects to the deletion's
                    // collection: the read then fails on a missing object.
                    judge("compare", diff_commits(t.repo(), chosen.hash, commits[rng() % commits.size()].hash),
                          {ErrorCase::CommitNotFound, ErrorCase::Io});
                    break;
                case 10: judge("mark", set_commit_mark(t.repo(), "red", chosen.hash), {}); break;
                default: judge("status", need_commit(t.repo()), {});
            }
        }
    }
};

TEST_F(ConcurrentOperations, NeverLoseARecordedCommitOrDamageTheStore) {
    std::mt19937 rng(7);
    edit(rng);
    ASSERT_TRUE(commit(t.repo(), "c-first", "tester"));
    journal.made.insert("c-first");

    // Rounds of four threads, at least three, until every kind of operation has been done beside the
    // others a few times: which ones get their locks is up to the timing.
    const auto mixed = [&] {
        return std::ranges::all_of(std::array{"commit", "switch", "reword", "delete", "compare", "mark", "status"},
                                   [&](const char* op) { return journal.done[op] >= 3; });
    };
    for (unsigned round = 0; round < 3 || (round < 10 && !mixed()); ++round) {
        std::vector<std::thread> workers;
        for (unsigned k = 0; k < 4; ++k) workers.emplace_back([=, this] { run_worker(20261218 + round * 4 + k, 60); });
        for (auto& worker : workers) worker.join();
    }
    EXPECT_THAT(journal.unexpected, ::testing::IsEmpty());
    EXPECT_TRUE(mixed());
    EXPECT_FALSE(is_locked(t.repo()));

    // Every commit made and not deleted is listed once, and nothing else is.
    auto expected_tokens = journal.made;
    for (const auto& token : journal.deleted) expected_tokens.erase(expected_tokens.find(token));
    std::multiset<std::string> tokens;
    const auto commits = listed();
    for (const auto& commit : commits) tokens.insert(token_of(commit));
    EXPECT_EQ(tokens, expected_tokens);
    const auto active = get_active_commit(t.repo());
    ASSERT_TRUE(active) << active.error().diagnostic();
    EXPECT_TRUE(std::ranges::any_of(commits, [&](const Commit& c) { return c.hash == *active; }));

    // The folder holds edits no commit took; they go into one last commit so that every switch
    // below is allowed.
    (void)commit(t.repo(), "c-last", "tester");
    for (const auto& commit : listed()) {
        const auto switched = switch_commit(t.repo(), commit.hash);
        ASSERT_TRUE(switched) << token_of(commit) << ": " << switched.error().diagnostic();
        EXPECT_EQ(test::folder_snapshot(t.workdir()), test::commit_snapshot(t, commit.hash)) << token_of(commit);
        const auto status = need_commit(t.repo());
        ASSERT_TRUE(status) << status.error().diagnostic();
        EXPECT_FALSE(status->changed) << token_of(commit);
    }
}

}  // namespace
}  // namespace karvo
