// A switch killed at a random point: two commits differ in many same-size files and one large file,
// so that a file holding the other commit's bytes looks, by size and modification second, exactly
// like the one the index remembers. After each kill and lock clean-up no temporary file may be
// left, the status must list exactly the files that differ from the active commit, and a switch
// back must restore every byte.
//
// The killed process is this test program run again (see fresh_process.hpp). KARVO_SWITCH_KILLS
// raises the number of kills for a longer run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "base/env.hpp"
#include "karvo/head.hpp"
#include "karvo/lock.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/fresh_process.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkdirVariable = "KARVO_SWITCH_KILL_WORKDIR";
constexpr const char* kCommitsVariable = "KARVO_SWITCH_KILL_COMMITS";
constexpr int kSmallFiles = 300;
constexpr std::size_t kSmallSize = 3000;
constexpr std::size_t kLargeSize = std::size_t{24} << 20;

// Relative path -> bytes.
using Contents = std::map<std::string, std::string>;

// Version `v` of the project: every file the same size in both versions, different bytes.
Contents version(int v) {
    Contents files;
    std::mt19937 random(static_cast<unsigned>(v + 1));
    const auto bytes = [&](std::size_t size) {
        std::string text(size, '\0');
        for (auto& c : text) c = static_cast<char>('a' + random() % 26);
        return text;
    };
    for (int i = 0; i < kSmallFiles; ++i) files[fmt::format("part{}/file{:03}.txt", i % 7, i)] = bytes(kSmallSize);
    files["large.bin"] = bytes(kLargeSize);
    return files;
}

// The work: switches between the two commits until killed.
TEST(SwitchKillLoop, DISABLED_SwitchUntilKilled) {
    const auto workdir = env::get(kWorkdirVariable);
    const auto commits = env::get(kCommitsVariable);
    if (!workdir || !commits) GTEST_SKIP() << "only run by the switch kill test";
    auto repo = open_repository(*workdir, false);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    const std::string first = commits->substr(0, commits->find(' '));
    const std::string second = commits->substr(commits->find(' ') + 1);
    for (int i = 0;; ++i) (void)switch_commit(*repo, i % 2 ? first : second);
}

// Every file below the work directory (metadata folder aside), relative path -> bytes.
Contents files_of(const fs::path& workdir) {
    Contents files;
    for (auto it = fs::recursive_directory_iterator(workdir); it != fs::recursive_directory_iterator(); ++it) {
        const auto relative = fs::relative(it->path(), workdir).string();
        if (relative == paths::kMetadataDir) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[relative] = test::read_file(it->path());
    }
    return files;
}

std::set<std::string> changed_in_status(const Repository& repo) {
    auto status = workdir_status(repo);
    EXPECT_TRUE(status) << status.error().diagnostic();
    std::set<std::string> changed;
    if (!status) return changed;
    const std::string prefix = repo.workdir.string() + "/";
    for (const auto& [path, state] : status->status) {
        if (state == DiffStatus::Unchanged || status->workdir.trees.contains(path)) continue;
        if (path.size() > prefix.size()) changed.insert(path.substr(prefix.size()));
    }
    return changed;
}

TEST(SwitchKillTest, AKilledSwitchLeavesAnHonestStatusNoTemporaryFileAndSwitchesBack) {
    test::TestRepository t;
    const Contents first_files = version(0);
    const Contents second_files = version(1);
    for (const auto& [path, bytes] : first_files) t.write(path, bytes);
    auto first = create_commit(t.repo(), "first", "kill test");
    ASSERT_TRUE(first) << first.error().diagnostic();
    for (const auto& [path, bytes] : second_files) t.write(path, bytes);
    auto second = create_commit(t.repo(), "second", "kill test");
    ASSERT_TRUE(second) << second.error().diagnostic();
    const std::map<std::string, const Contents*> by_commit{{*first, &first_files}, {*second, &second_files}};

    const auto more = env::get("KARVO_SWITCH_KILLS");
    const int kills = more ? std::stoi(*more) : 12;
    std::mt19937 random(20261216);
    int inside = 0;
    int faulty = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        test::FreshProcess child(
            "SwitchKillLoop.DISABLED_SwitchUntilKilled",
            {{kWorkdirVariable, t.workdir().string()}, {kCommitsVariable, *first + " " + *second}});
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + random() % 600));
        child.kill();
        ASSERT_EQ(child.wait().signal, SIGKILL);

        ASSERT_TRUE(cleanup_lock_files(t.repo()));
        const Contents held = files_of(t.workdir());
        std::set<std::string> names;
        for (const auto& [path, bytes] : held) names.insert(path);
        std::set<std::string> expected_names;
        for (const auto& [path, bytes] : first_files) expected_names.insert(path);
        const bool stray = names != expected_names;
        EXPECT_FALSE(stray) << "a temporary file was left, or a file lost";

        auto active = get_active_commit(t.repo());
        ASSERT_TRUE(active) << active.error().diagnostic();
        ASSERT_TRUE(by_commit.contains(*active)) << *active;
        const Contents& recorded = *by_commit.at(*active);
        std::set<std::string> differing;
        for (const auto& [path, bytes] : recorded) {
            const auto found = held.find(path);
            if (found == held.end() || found->second != bytes) differing.insert(path);
        }
        if (!differing.empty()) ++inside;
        const bool dishonest = changed_in_status(t.repo()) != differing;
        EXPECT_FALSE(dishonest) << differing.size() << " files differ from the active commit";

        auto back = switch_commit(t.repo(), *active);
        ASSERT_TRUE(back) << back.error().diagnostic();
        const bool wrong_back = files_of(t.workdir()) != recorded;
        EXPECT_FALSE(wrong_back) << "a switch back left bytes wrong";
        EXPECT_THAT(changed_in_status(t.repo()), testing::IsEmpty());
        faulty += stray || dishonest || wrong_back;
    }
    // How often the kill landed while files were half switched, and how many rounds went wrong.
    std::printf("switch kill test: %d kills, %d inside a switch, %d faulty\n", kills, inside, faulty);
}

}  // namespace
}  // namespace karvo
