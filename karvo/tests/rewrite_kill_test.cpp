// A reword or a deletion killed at a random point leaves, after the lock clean-up, the history as
// it was before or as it is after, never both: every commit of the line is listed once (by the
// token its message keeps), the head's line holds them all, and the active commit is listed.
//
// The killed process is this test program run again (see fresh_process.hpp). KARVO_REWRITE_KILLS
// raises the number of kills for a longer run.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "base/env.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "support/fresh_process.hpp"
#include "support/history.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkdirVariable = "KARVO_REWRITE_KILL_WORKDIR";
constexpr const char* kSeedVariable = "KARVO_REWRITE_KILL_SEED";
constexpr int kLine = 40;

std::string token_of(const std::string& message) { return message.substr(0, message.find_first_of(" \n")); }

// The work: rewords (and now and then deletes) commits of the line until killed.
TEST(RewriteKillLoop, DISABLED_RewriteUntilKilled) {
    const auto workdir = env::get(kWorkdirVariable);
    const auto seed = env::get(kSeedVariable);
    if (!workdir || !seed) GTEST_SKIP() << "only run by the rewrite kill test";
    const Repository repo = test::make_repository(*workdir);
    std::mt19937 random(static_cast<unsigned>(std::stoul(*seed)));
    for (int i = 0;; ++i) {
        auto commits = get_commits(repo);
        if (!commits || commits->size() < 3) return;
        // The oldest commits carry the longest rewrites.
        const Commit& picked = (*commits)[commits->size() - 1 - random() % 4];
        if (i % 5 == 4)
            (void)delete_commit(repo, picked.hash);
        else
            (void)edit_commit(repo, picked.hash, token_of(picked.message) + " reworded " + std::to_string(i));
    }
}

TEST(RewriteKillTest, AKilledRewriteLeavesTheHistoryAsBeforeOrAsAfter) {
    test::TempDir dir;
    const Repository repo = test::make_repository(dir.path());
    std::string parent;
    for (int n = 0; n < kLine; ++n) {
        const auto id = test::commit_files(repo, {{"f.txt", fmt::format("version {}", n)}},
                                           parent.empty() ? std::vector<std::string>{} : std::vector{parent},
                                           fmt::format("t{}", n), 1000 * (n + 1));
        ASSERT_TRUE(update_reference(repo, RefType::Tag, fmt::format("tag-{}", n), id));
        parent = id;
    }
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "main", parent));
    ASSERT_TRUE(set_head(repo, "main"));
    ASSERT_TRUE(write_active_commit(repo, parent));

    const auto more = env::get("KARVO_REWRITE_KILLS");
    const int kills = more ? std::stoi(*more) : 15;
    std::mt19937 random(20261217);
    std::set<std::string> tokens;
    for (int n = 0; n < kLine; ++n) tokens.insert(fmt::format("t{}", n));
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        test::FreshProcess child("RewriteKillLoop.DISABLED_RewriteUntilKilled",
                                 {{kWorkdirVariable, dir.path().string()}, {kSeedVariable, std::to_string(round)}});
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 300));
        child.kill();
        const auto outcome = child.wait();
        ASSERT_EQ(outcome.signal, SIGKILL) << outcome.description();
        ASSERT_TRUE(cleanup_lock_files(repo));

        const auto listed = get_commits(repo);
        ASSERT_TRUE(listed) << listed.error().diagnostic();
        std::multiset<std::string> seen;
        for (const auto& commit : *listed) seen.insert(token_of(commit.message));
        // A deletion may have completed; nothing else may go, and nothing may be listed twice.
        std::set<std::string> kept;
        for (const auto& token : seen) {
            EXPECT_EQ(seen.count(token), 1u) << token << " listed twice";
            kept.insert(token);
        }
        for (const auto& token : kept) EXPECT_TRUE(tokens.contains(token)) << token;
        tokens = kept;
        // The head's line reaches every listed commit: no second line was left beside it.
        auto head = get_head_commit(repo);
        ASSERT_TRUE(head) << head.error().diagnostic();
        std::size_t line = 0;
        auto graph = load_commit_map(repo);
        ASSERT_TRUE(graph);
        for (std::string at = *head; !at.empty(); ++line) {
            auto commit = find_commit(*graph, at);
            ASSERT_TRUE(commit) << at;
            at = commit->parents.empty() ? "" : commit->parents.front();
        }
        EXPECT_EQ(line, listed->size());
        auto active = get_active_commit(repo);
        ASSERT_TRUE(active);
        EXPECT_TRUE(std::ranges::any_of(*listed, [&](const Commit& c) { return c.hash == *active; }))
            << "the active commit is not listed";
        EXPECT_FALSE(fs::exists(paths::rewrite_journal_path(repo)));
        if (HasFailure() || tokens.size() < 4) return;
    }
}

}  // namespace
}  // namespace karvo
