#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "karvo/commit_graph.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/marks.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "logging/clock.hpp"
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

// Every file below `folder` with its content and modification time. Folders count by name only:
// the lock file a refused rewrite takes and gives back touches its folder's time, nothing else.
std::map<std::string, std::string> files_state(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& [path, value] : test::snapshot(folder)) {
        state[path] = value.starts_with("<dir>") ? "<dir>" : value;
    }
    return state;
}

// The line A -> B -> C -> D, each commit with a file of its own beside a shared one. "main" is the
// head at D, which is active; tag "at-b" on B, tag "at-c" on C; C is marked red and D green.
class Rewrite : public ::testing::Test {
protected:
    test::TempDir dir;
    Repository repo = test::make_repository(dir.path());
    std::string a = commit_files(repo, {{"shared", "s"}, {"a.txt", "only a"}}, {}, "a", 1000);
    std::string b = commit_files(repo, {{"shared", "s"}, {"b.txt", "only b"}}, {a}, "b", 2000);
    std::string c = commit_files(repo, {{"shared", "s"}, {"c.txt", "only c"}}, {b}, "c", 3000);
    std::string d = commit_files(repo, {{"shared", "s"}, {"d.txt", "only d"}}, {c}, "d", 4000);

    void SetUp() override {
        ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "main", d));
        ASSERT_TRUE(set_head(repo, "main"));
        ASSERT_TRUE(write_active_commit(repo, d));
        ASSERT_TRUE(update_reference(repo, RefType::Tag, "at-b", b));
        ASSERT_TRUE(update_reference(repo, RefType::Tag, "at-c", c));
        ASSERT_TRUE(set_commit_mark(repo, "red", c));
        ASSERT_TRUE(set_commit_mark(repo, "green", d));
    }

    std::optional<Reference> reference(const std::string& name) const {
        for (auto& r : list_references(repo)) {
            if (r.name == name) return r;
        }
        return std::nullopt;
    }
    // The commit a reference names, read from the store.
    Commit commit_at(const std::string& name) const {
        const auto r = reference(name);
        EXPECT_TRUE(r) << name;
        auto commit = get_commit(repo, r ? r->target : "");
        EXPECT_TRUE(commit) << name;
        return commit.value_or(Commit{});
    }
    Commit stored(const std::string& hash) const {
        auto raw = read_commit_object(paths::objects_dir(repo), hash);
        EXPECT_TRUE(raw) << hash;
        return raw ? parse_commit(*raw).value_or(Commit{}) : Commit{};
    }
    // Messages from a commit down its first parents.
    std::vector<std::string> line_of(const std::string& hash) const {
        std::vector<std::string> messages;
        for (Commit commit = stored(hash);; commit = stored(commit.parents.front())) {
            messages.push_back(commit.message);
            if (commit.parents.empty()) break;
        }
        return messages;
    }
    std::string active() const { return get_active_commit(repo).value_or(""); }
    std::string mark_of(const std::string& hash) const {
        const auto mark = get_commit_mark(repo, hash);
        return mark ? mark->name : "";
    }
    bool trashed(const std::string& id) const { return test::trashed_paths().contains(object_file(repo, id)); }
    static void expect_same_content(const Commit& copy, const Commit& original) {
        EXPECT_EQ(copy.tree, original.tree);
        EXPECT_EQ(copy.author, original.author);
        EXPECT_EQ(copy.time, original.time);
        EXPECT_EQ(copy.message, original.message);
    }
};

TEST_F(Rewrite, DeletingAMiddleCommitRebasesItsDescendantsAndEverythingFollows) {
    const Commit old_c = stored(c);
    const Commit old_d = stored(d);
    ASSERT_TRUE(delete_commit(repo, b));

    const Commit new_d = commit_at("main");
    const Commit new_c = commit_at("at-c");
    EXPECT_EQ(reference("at-c")->ref_type, RefType::Tag);
    EXPECT_EQ(new_d.parents, std::vector<std::string>{new_c.hash});
    EXPECT_EQ(new_c.parents, std::vector<std::string>{a});
    expect_same_content(new_c, old_c);
    expect_same_content(new_d, old_d);
    EXPECT_EQ(line_of(new_d.hash), (std::vector<std::string>{"d\n", "c\n", "a\n"}));

    EXPECT_FALSE(reference("at-b"));
    EXPECT_EQ(active(), new_d.hash);
    EXPECT_EQ(get_head(repo).value_or(""), "main");
    EXPECT_EQ(mark_of(new_c.hash), "red");
    EXPECT_EQ(mark_of(new_d.hash), "green");
    EXPECT_FALSE(fs::exists(paths::commit_mark_path(repo, c)));
    EXPECT_FALSE(fs::exists(paths::commit_mark_path(repo, d)));

    for (const auto& gone : {b, c, d}) EXPECT_FALSE(fs::exists(object_file(repo, gone))) << gone;
    // The collection that follows takes what only B held, and nothing the line still needs.
    EXPECT_TRUE(trashed(blob_id("only b")));
    EXPECT_FALSE(fs::exists(object_file(repo, blob_id("only b"))));
    for (const auto& kept : {"only a", "only c", "only d", "s"}) {
        EXPECT_TRUE(fs::exists(object_file(repo, blob_id(kept)))) << kept;
    }
    EXPECT_FALSE(lock_exists(lock_path(repo, kCommitLock)));
}

TEST_F(Rewrite, DeletingATipLeavesANewHeadOnItsParentWithoutReplacingOne) {
    ASSERT_TRUE(write_active_commit(repo, a));
    // Both seconds the deletion may run in already have their name.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (auto second : {now, now + 1}) {
        ASSERT_TRUE(update_reference(repo, RefType::LocalHead, fmt::format("leaf-{}-0", second), a));
    }

    ASSERT_TRUE(delete_commit(repo, d));

    const std::string head = get_head(repo).value_or("");
    EXPECT_TRUE(head == fmt::format("leaf-{}-0-2", now) || head == fmt::format("leaf-{}-0-2", now + 1)) << head;
    EXPECT_EQ(commit_at(head).hash, c);
    EXPECT_EQ(commit_at(fmt::format("leaf-{}-0", now)).hash, a);
    EXPECT_EQ(commit_at(fmt::format("leaf-{}-0", now + 1)).hash, a);
    EXPECT_FALSE(reference("main"));
    EXPECT_EQ(active(), a);
    EXPECT_FALSE(fs::exists(object_file(repo, d)));
    EXPECT_FALSE(fs::exists(paths::commit_mark_path(repo, d)));
    EXPECT_TRUE(trashed(blob_id("only d")));
}

TEST_F(Rewrite, DeletingAFirstCommit) {
    // With children: the rewritten child becomes a first commit.
    ASSERT_TRUE(delete_commit(repo, a));
    const Commit new_d = commit_at("main");
    EXPECT_EQ(line_of(new_d.hash), (std::vector<std::string>{"d\n", "c\n", "b\n"}));
    EXPECT_TRUE(commit_at("at-b").parents.empty());
    EXPECT_EQ(active(), new_d.hash);

    // Without children: the line and its references are gone, the head file stays. The active
    // commit lies on another line, since the active commit itself cannot be deleted.
    test::TempDir other;
    const Repository alone = test::make_repository(other.path());
    const std::string only = commit_files(alone, {{"f", "x"}}, {}, "only", 1000);
    const std::string elsewhere = commit_files(alone, {{"g", "y"}}, {}, "elsewhere", 2000);
    ASSERT_TRUE(update_reference(alone, RefType::LocalHead, "main", only));
    ASSERT_TRUE(update_reference(alone, RefType::LocalHead, "side", elsewhere));
    ASSERT_TRUE(set_head(alone, "main"));
    ASSERT_TRUE(write_active_commit(alone, elsewhere));
    ASSERT_TRUE(delete_commit(alone, only));
    EXPECT_EQ(list_references(alone), (std::vector<Reference>{{"side", elsewhere, RefType::LocalHead}}));
    EXPECT_EQ(get_head(alone).value_or(""), "main");
    EXPECT_FALSE(fs::exists(object_file(alone, only)));
    const auto left = get_commits(alone);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().hash, elsewhere);
}

TEST_F(Rewrite, RewordingRewritesTheCommitAndEveryDescendant) {
    const Commit old_c = stored(c);
    const Commit old_d = stored(d);
    ASSERT_TRUE(edit_commit(repo, c, "c, said better"));

    const Commit new_c = commit_at("at-c");
    const Commit new_d = commit_at("main");
    EXPECT_EQ(reference("at-c")->ref_type, RefType::Tag);
    EXPECT_EQ(new_c.message, "c, said better\n");
    EXPECT_EQ(new_c.parents, std::vector<std::string>{b});
    EXPECT_EQ(new_c.tree, old_c.tree);
    EXPECT_EQ(new_c.time, old_c.time);
    EXPECT_EQ(new_d.parents, std::vector<std::string>{new_c.hash});
    expect_same_content(new_d, old_d);
    EXPECT_EQ(active(), new_d.hash);
    EXPECT_EQ(mark_of(new_c.hash), "red");
    EXPECT_EQ(mark_of(new_d.hash), "green");
    EXPECT_EQ(commit_at("at-b").hash, b);
    EXPECT_FALSE(fs::exists(object_file(repo, c)));
    EXPECT_FALSE(fs::exists(object_file(repo, d)));
    // No collection follows a reword; the files are the new commits' anyway.
    EXPECT_TRUE(fs::exists(object_file(repo, blob_id("only c"))));
    EXPECT_FALSE(lock_exists(lock_path(repo, kCommitLock)));
}

// Reading history takes no lock: a listing whose references were read before a reword moved them
// finds the commits they named removed, and reads history again from where the references are now.
TEST_F(Rewrite, AListingThatMeetsARewordMidwayGivesTheHistoryAfterIt) {
    test::LogCapture log("trace");
    const auto guard = log.guard();
    bool reworded = false;
    // The calling thread's records are timed through this clock; the first one after the line that
    // starts reading the references comes once they are read. The reword runs on a thread of its
    // own, which has no log and so never calls back here.
    log::ScopedClockForTesting clock([&] {
        if (!reworded && log.text().find("read_references on") != std::string::npos) {
            reworded = true;
            std::thread([&] { ASSERT_TRUE(edit_commit(repo, b, "b, said better")); }).join();
        }
        return std::chrono::system_clock::now();
    });
    const auto commits = get_commits(repo);
    ASSERT_TRUE(reworded);
    ASSERT_TRUE(commits) << commits.error().diagnostic();
    std::vector<std::string> messages;
    for (const auto& commit : *commits) messages.push_back(commit.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"d\n", "c\n", "b, said better\n", "a\n"}));
    EXPECT_NE(log.text().find("references moved during the walk"), std::string::npos);
}

TEST_F(Rewrite, RewordingToTheSameCommitTextChangesNothing) {
    const auto before = files_state(dir.path());
    // The stored message as read back, and the same without the line feed the writer adds.
    for (const std::string message : {"c\n", "c"}) {
        ASSERT_TRUE(edit_commit(repo, c, message)) << message;
        EXPECT_EQ(files_state(dir.path()), before) << message;
    }
}

// Operations that must be refused with nothing written at all.
TEST_F(Rewrite, RefusedRewritesChangeNothing) {
    const std::string x = commit_files(repo, {{"x", "x"}}, {}, "x", 1500);
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::function<Status()> run;
        std::function<std::string()> display;
    };
    std::string merge;
    const auto remote = [&](const std::string& target) {
        test::write_file(paths::refs_dir(repo) / "remotes" / "origin" / "main", target);
    };
    const std::vector<Case> cases = {
        {"a child with two parents",
         [&] {
             merge = commit_files(repo, {{"m", "m"}}, {c, x}, "merge", 5000);
             ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "merged", merge));
         },
         [&] { return delete_commit(repo, c); }, [&] { return "commit has multiple parents " + merge; }},
        {"a descendant further down with two parents",
         [&] {
             merge = commit_files(repo, {{"m", "m"}}, {d, x}, "merge", 5000);
             ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "merged", merge));
         },
         [&] { return edit_commit(repo, b, "b again"); }, [&] { return "commit has multiple parents " + merge; }},
        {"a remote reference on the reworded commit", [&] { remote(c); }, [&] { return edit_commit(repo, c, "new"); },
         [] { return std::string("permission denied to touch remote ref"); }},
        {"a remote reference on a descendant", [&] { remote(d); }, [&] { return delete_commit(repo, b); },
         [] { return std::string("permission denied to touch remote ref"); }},
        {"a remote reference on the deleted tip", [&] { remote(d); }, [&] { return delete_commit(repo, d); },
         [] { return std::string("permission denied to touch remote ref"); }},
        {"an unknown commit", [] {}, [&] { return delete_commit(repo, std::string(64, 'f')); },
         [] { return "commit not found " + std::string(64, 'f'); }},
        {"the active commit", [] {}, [&] { return delete_commit(repo, d); },
         [&] { return "insufficient permissions to access " + d; }},
        {"the active commit in the middle of the line", [&] { ASSERT_TRUE(write_active_commit(repo, b)); },
         [&] { return delete_commit(repo, b); }, [&] { return "insufficient permissions to access " + b; }},
    };
    for (const auto& item : cases) {
        test::TempDir spare;
        fs::copy(paths::refs_dir(repo), spare / "refs", fs::copy_options::recursive);
        item.arrange();
        const auto before = files_state(dir.path());
        const auto result = item.run();
        ASSERT_FALSE(result) << item.what;
        EXPECT_EQ(result.error().display(), item.display()) << item.what;
        EXPECT_EQ(files_state(dir.path()), before) << item.what;
        fs::remove_all(paths::refs_dir(repo));
        fs::rename(spare / "refs", paths::refs_dir(repo));
    }
}

// A commit or a switch running (or one killed, its lock left behind) keeps every rewrite out.
TEST_F(Rewrite, RewritesWaitForTheCommitAndTheSwitchLock) {
    for (const auto name : {kCommitLock, kSwitchLock}) {
        auto lock = acquire_lock(lock_path(repo, name));
        ASSERT_TRUE(lock);
        const auto before = files_state(dir.path());
        for (const auto& result : {delete_commit(repo, b), edit_commit(repo, b, "other")}) {
            ASSERT_FALSE(result) << name;
            EXPECT_EQ(result.error().display(), "lock file already exists " + lock->path().string()) << name;
        }
        EXPECT_EQ(files_state(dir.path()), before) << name;
    }
}

TEST_F(Rewrite, AFailedCollectionDoesNotFailTheDeletion) {
    test::LogCapture log;
    const auto guard = log.guard();
    {
        test::BrokenTrash broken;
        ASSERT_TRUE(write_active_commit(repo, c));
        ASSERT_TRUE(delete_commit(repo, d));
    }
    EXPECT_FALSE(fs::exists(object_file(repo, d)));
    EXPECT_TRUE(fs::exists(object_file(repo, blob_id("only d"))));
    EXPECT_NE(log.text().find("garbage collect failed: FailedToCollectGarbage"), std::string::npos);
    EXPECT_NE(log.text().find("deleted commit: " + d), std::string::npos);
}

TEST_F(Rewrite, RebaseOntoTheSameParentsKeepsTheCommit) {
    auto graph = load_commit_map(repo);
    ASSERT_TRUE(graph);
    const auto rebased = rebase(*graph, c, {b}, repo);
    ASSERT_TRUE(rebased);
    EXPECT_EQ(*rebased, c);
    EXPECT_TRUE(fs::exists(object_file(repo, c)));
    EXPECT_TRUE(fs::exists(object_file(repo, d)));
    EXPECT_EQ(commit_at("main").hash, d);
}

}  // namespace
}  // namespace karvo
