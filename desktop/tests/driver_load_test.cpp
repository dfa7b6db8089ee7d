/*
 * Puts drivers under calls from several threads at once and checks that no commit is lost or
 * damaged. Each test prepares its repositories from one thread, lets callers send random commands
 * until a count or a deadline is reached, joins them, and then checks the final history. Refusals
 * that concurrency can cause are accepted by their text; other bad answers are collected as
 * complaints and asserted empty after the join. The first test never rewrites history, so it can
 * follow commits by id. The other two run two drivers on one repository and reword commits, so
 * they follow the token in the message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "support/driver_client.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol {
namespace {

namespace fs = std::filesystem;
using karvo::test::write_file;
using nlohmann::json;

constexpr int kProjects = 4;
// Eight callers on four projects make two callers for each project on average, so calls to the
// same repository overlap.
constexpr int kCallers = 8;
constexpr int kCallsPerCaller = 125;  // 1,000 calls in all

// An answer without "err", or with one that is not a string, is simply false, so this can be asked
// of successful answers too.
bool starts_with(const json& answer, const std::string& prefix) {
    return answer.contains("err") && answer["err"].is_string() && answer["err"].get<std::string>().starts_with(prefix);
}

// What the callers learnt: every commit a project answered, and every answer that broke a rule.
class Ledger {
public:
    void add_commit(int project, const std::string& id) {
        std::lock_guard lock(mutex_);
        commits_[project].push_back(id);
    }
    // The project must have a commit already: with an empty list, size() - 1 would wrap round to a
    // huge index. The test adds a base commit for each project before it starts the callers.
    std::string some_commit(int project, std::mt19937& random) {
        std::lock_guard lock(mutex_);
        const auto& ids = commits_[project];
        return ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(random)];
    }
    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    std::vector<std::string> commits(int project) {
        std::lock_guard lock(mutex_);
        return commits_[project];
    }
    void complain(std::string what) {
        std::lock_guard lock(mutex_);
        complaints_.push_back(std::move(what));
    }
    std::vector<std::string> complaints() {
        std::lock_guard lock(mutex_);
        return complaints_;
    }

private:
    // Guards both containers below; each method takes it for its whole body, and none calls
    // another, so it is never locked twice by one thread.
    std::mutex mutex_;
    std::map<int, std::vector<std::string>> commits_;
    std::vector<std::string> complaints_;
};

// A home, data folder and config file of the test's own, for every driver of one test.
std::map<std::string, std::string> driver_environment(const fs::path& root) {
    // Creates the files before a driver starts. Drivers that are given the same map share one data
    // folder, which is how two processes come to work on the same repository.
    fs::create_directories(root / "home");
    write_file(root / "config/karvo.toml", "");
    return {{"HOME", (root / "home").string()},
            {"XDG_DATA_HOME", (root / "data").string()},
            {"CONFIG_DIR", (root / "config/karvo.toml").string()},
            {"NO_COLOR", "1"},
            {"KARVO_LOG", "error"}};
}

// One driver serves all the callers. Since no call here rewords or deletes a commit, each id in
// the ledger must still be listed at the end.
TEST(DriverLoad, AThousandMixedCallsOnFourProjectsFromEightCallers) {
    karvo::test::TempDir root;
    const auto environment = driver_environment(root.path());
    test::DriverClient driver(environment, root.path());
    ASSERT_TRUE(driver.started());

    Ledger ledger;
    // Both arrays are filled before the threads start and only read afterwards, so they need no
    // lock, unlike the ledger.
    std::array<std::string, kProjects> folders;
    std::array<std::string, kProjects> project_ids;
    for (int p = 0; p < kProjects; ++p) {
        folders[p] = (root / fmt::format("project-{}", p)).string();
        write_file(fs::path(folders[p]) / "base.txt", "base");
        const json id = driver.call("initialize_repository", {{"directory", folders[p]}});
        ASSERT_TRUE(id.contains("ok")) << id;
        project_ids[p] = id["ok"];
        const json first = driver.call("commit", {{"directory", folders[p]}, {"message", "base"}, {"author", "load"}});
        ASSERT_TRUE(first.contains("ok")) << first;
        // Gives the project its first id, which some_commit() relies on.
        ledger.add_commit(p, first["ok"]);
    }

    // Each caller waits for one answer before its next call, as a window does.
    const auto caller = [&](int index) {
        // Seeded by the caller's index, so the draws do not depend on the clock. Runs still
        // differ, because the threads interleave differently and some_commit() draws from a list
        // that grows meanwhile.
        std::mt19937 random(static_cast<unsigned>(index));
        for (int i = 0; i < kCallsPerCaller; ++i) {
            const int p = std::uniform_int_distribution<int>(0, kProjects - 1)(random);
            const std::string& dir = folders[p];
            // Ten equally likely kinds, of which 0 and 1 are both commits: about 200 of the 1,000
            // calls.
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            std::string command;
            json args = {{"directory", dir}};
            switch (kind) {
                case 0:
                case 1:
                    // The name holds the caller and the call number, for example caller-3-17.txt,
                    // so no two callers write the same file and each commit has something new to
                    // record.
                    write_file(fs::path(dir) / fmt::format("caller-{}-{}.txt", index, i),
                               fmt::format("{} {}", index, i));
                    command = "commit";
                    args["message"] = fmt::format("caller {} call {}", index, i);
                    args["author"] = fmt::format("caller {}", index);
                    break;
                case 2: command = "need_commit"; break;
                case 3: command = "get_commits"; break;
                case 4: command = "get_active_commit"; break;
                case 5: command = "get_lock_status"; break;
                case 6:
                    command = "diff_commits";
                    args["sourceCommit"] = ledger.some_commit(p, random);
                    args["targetCommit"] = ledger.some_commit(p, random);
                    break;
                case 7:
                    // The parity of the call number chooses between writing and reading: call 4
                    // sets a mark, call 5 would read one. The mark may belong to a commit that was
                    // never marked, which still counts as a success.
                    command = (i % 2 == 0) ? "set_commit_mark" : "get_commit_mark";
                    args["commitHash"] = ledger.some_commit(p, random);
                    if (i % 2 == 0) args["mark"] = "yellow";
                    break;
                case 8:
                    command = "switch_commit";
                    args["commitHash"] = ledger.some_commit(p, random);
                    break;
                default:
                    command = "get_project";
                    // Replaces the arguments altogether, since this command is given the project's
                    // id and not its directory.
                    args = {{"id", project_ids[p]}};
                    break;
            }
            const json answer = driver.call(command, args);
            const bool ok = answer.contains("ok");
            // For kinds without a branch below, such as diff_commits and the mark calls, success
            // is the one acceptable outcome: the commits they name are never removed in this test.
            bool acceptable = ok;
            if (command == "commit") {
                if (ok) ledger.add_commit(p, answer["ok"]);
                // Another caller's commit may have taken this file already, or may still hold the lock.
                // A switch takes another lock file than a commit, so it can remove this caller's
                // file while the commit runs: the commit then leaves it out, or, when the file is
                // back before the commit looks why its read failed, refuses as for a folder that
                // is still being changed.
                acceptable = ok || starts_with(answer, "lock file already exists ") ||
                             std::ranges::any_of(std::array{"workdir is clean", "work directory is dirty"},
                                                 [&](const char* text) { return answer.value("err", "") == text; });
            } else if (command == "switch_commit") {
                // A switch has fewer excuses than a commit: another holder of its lock file is the
                // single refusal accepted.
                acceptable = ok || starts_with(answer, "lock file already exists ");
            } else if (command == "get_commits" && ok) {
                // The base commit was made before the callers started, so an empty list would mean
                // lost history.
                acceptable = answer["ok"].is_array() && !answer["ok"].empty();
            } else if (command == "need_commit" && ok) {
                // The answer is a pair: whether a commit is needed, and the changed files.
                acceptable = answer["ok"].is_array() && answer["ok"].size() == 2;
            }
            // Keeps the command, its arguments and the answer together, so that a failure can be
            // read without running the test again.
            if (!acceptable) ledger.complain(command + " " + args.dump() + " -> " + answer.dump());
        }
    };
    std::vector<std::jthread> callers;
    for (int index = 0; index < kCallers; ++index) callers.emplace_back(caller, index);
    callers.clear();  // joins

    EXPECT_THAT(ledger.complaints(), testing::IsEmpty());
    for (int p = 0; p < kProjects; ++p) {
        const json listed = driver.call("get_commits", {{"directory", folders[p]}});
        ASSERT_TRUE(listed.contains("ok")) << listed;
        std::set<std::string> hashes;
        for (const json& commit : listed["ok"]) hashes.insert(commit["hash"].get<std::string>());
        // Checks in one direction: what was answered as committed must be listed.
        for (const std::string& id : ledger.commits(p))
            EXPECT_TRUE(hashes.contains(id)) << "project " << p << " lost " << id;
    }
    // Checked after the last call, so it covers the whole run.
    EXPECT_EQ(driver.finish(), 0) << "the driver neither crashed nor hung";
    EXPECT_THAT(driver.extra_lines(), testing::IsEmpty()) << "one answer per call";
}

// The token a caller puts in each commit message; a reword keeps it, so a commit is known by it
// whatever its id becomes.
std::string token_of(const std::string& message) {
    // For "token 0-2-17 reworded 1-0-5\n", the text starts at 6, the length of "token ", and ends
    // before the next space, giving "0-2-17". For "token base\n" the line feed ends it. A message
    // without the word gives an empty string, and one that ends right after the token gives the
    // rest.
    const auto at = message.find("token ");
    if (at == std::string::npos) return "";
    const auto end = message.find_first_of(" \n", at + 6);
    return message.substr(at + 6, end == std::string::npos ? std::string::npos : end - (at + 6));
}

struct Listed {
    std::string hash;
    std::string message;
};

// An error answer and an empty history both give an empty vector, so the tests check for emptiness
// before they rely on the result.
std::vector<Listed> listed_commits(const json& answer) {
    std::vector<Listed> commits;
    if (!answer.contains("ok") || !answer["ok"].is_array()) return commits;
    for (const json& commit : answer["ok"]) commits.push_back({commit["hash"], commit["message"]});
    return commits;
}

// What the callers of one shared repository learnt: every commit made (by token), every commit
// deleted, and every answer that broke a rule.
class SharedLedger {
public:
    // One thread may delete a commit before the thread that made it has recorded it here. As the
    // two sets are separate and compared only at the end, the order of the records does not
    // matter.
    void committed(std::string token) {
        std::lock_guard lock(mutex_);
        committed_.insert(std::move(token));
    }
    void deleted(std::string token) {
        std::lock_guard lock(mutex_);
        deleted_.insert(std::move(token));
    }
    void complain(std::string what) {
        std::lock_guard lock(mutex_);
        complaints_.push_back(std::move(what));
    }
    std::set<std::string> kept() {
        std::lock_guard lock(mutex_);
        std::set<std::string> kept;
        // set_difference needs sorted input, which std::set gives. With {0-1-3, 1-0-2, base}
        // committed and {0-1-3} deleted, the result is {1-0-2, base}.
        std::ranges::set_difference(committed_, deleted_, std::inserter(kept, kept.end()));
        return kept;
    }
    std::vector<std::string> complaints() {
        std::lock_guard lock(mutex_);
        return complaints_;
    }

private:
    std::mutex mutex_;
    std::set<std::string> committed_;
    std::set<std::string> deleted_;
    std::vector<std::string> complaints_;
};

// Three threads on each of two drivers commit, switch, reword and delete in one folder. Afterwards
// each token that was committed and not deleted must be listed, and each listed commit must still
// be readable in full.
TEST(DriverLoad, TwoDriversRewritingOneRepositoryFromSeveralThreadsLoseNoCommitAndNoObject) {
    karvo::test::TempDir root;
    const auto environment = driver_environment(root.path());
    std::array<std::unique_ptr<test::DriverClient>, 2> drivers;
    for (auto& driver : drivers) {
        driver = std::make_unique<test::DriverClient>(environment, root.path());
        ASSERT_TRUE(driver->started());
    }
    const std::string dir = (root / "project").string();
    write_file(fs::path(dir) / "base.txt", "base");
    const json initialized = drivers[0]->call("initialize_repository", {{"directory", dir}});
    ASSERT_TRUE(initialized.contains("ok")) << initialized;
    const json first = drivers[0]->call("commit", {{"directory", dir}, {"message", "token base"}, {"author", "load"}});
    ASSERT_TRUE(first.contains("ok")) << first;

    SharedLedger ledger;
    // The base commit was made outside the callers, so it is recorded by hand; no caller deletes
    // it, and it must be found at the end.
    ledger.committed("base");
    constexpr int kThreadsPerDriver = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    const auto caller = [&](int driver_index, int thread_index) {
        test::DriverClient& driver = *drivers[driver_index];
        // Gives the six threads different seeds: 0, 1 and 2 for the first driver, 100, 101 and 102
        // for the second.
        std::mt19937 random(static_cast<unsigned>(driver_index * 100 + thread_index));
        const json initial = driver.call("get_commits", {{"directory", dir}});
        // Each thread keeps its own list and refreshes it only when it happens to draw
        // get_commits. Its ids therefore go stale, which makes calls on rewritten commits part of
        // the test.
        std::vector<Listed> known = listed_commits(initial);
        if (known.empty()) ledger.complain("get_commits -> " + initial.dump());
        // The reference points into known and is valid until known is replaced, so it is used
        // before the answer is handled. The list must not be empty, which the check at the top of
        // the loop ensures.
        const auto some = [&]() -> const Listed& {
            return known[std::uniform_int_distribution<std::size_t>(0, known.size() - 1)(random)];
        };
        // The time is checked between calls, so a call begun before the deadline is still finished
        // and judged. The counter also rises when a turn is skipped, which keeps the tokens
        // unique.
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
            if (known.empty()) {
                ledger.complain("no commits listed");
                return;
            }
            const std::string token = fmt::format("{}-{}-{}", driver_index, thread_index, i);
            // Out of 20: 6 commits, 3 switches, 2 rewords, 1 deletion, 3 status checks, 3
            // comparisons and 2 listings. Commits outnumber deletions six to one, so the history
            // tends to grow.
            const int kind = std::uniform_int_distribution<int>(0, 19)(random);
            std::string command;
            json args = {{"directory", dir}};
            std::string target_token;
            if (kind < 6) {
                write_file(fs::path(dir) / fmt::format("caller-{}.txt", token), token);
                command = "commit";
                args["message"] = "token " + token;
                args["author"] = "load";
            } else if (kind < 9) {
                command = "switch_commit";
                args["commitHash"] = some().hash;
            } else if (kind < 11) {
                const Listed& picked = some();
                command = "edit_commit";
                args["commitHash"] = picked.hash;
                // Keeps the commit's own token in front and adds the current one behind
                // "reworded", so token_of() still finds the original.
                args["newMessage"] = "token " + token_of(picked.message) + " reworded " + token;
            } else if (kind < 12) {
                const Listed& picked = some();
                // The first commit stays, so that the history never runs empty.
                if (token_of(picked.message) == "base") continue;
                command = "delete_commit";
                args["commitHash"] = picked.hash;
                // Remembered now, but recorded as deleted only if the driver confirms it. A
                // refused deletion must leave the commit among those expected at the end.
                target_token = token_of(picked.message);
            } else if (kind < 15) {
                command = "need_commit";
            } else if (kind < 18) {
                command = "diff_commits";
                args["sourceCommit"] = some().hash;
                args["targetCommit"] = some().hash;
            } else {
                command = "get_commits";
            }
            const json answer = driver.call(command, args);
            const bool ok = answer.contains("ok");
            const std::string err = answer.value("err", "");
            // Commits, rewords and deletions take turns on one lock file; a commit named from an
            // older listing may have been rewritten or deleted since.
            bool acceptable = ok || err.starts_with("lock file already exists ") || err.starts_with("commit not found");
            if (command == "commit") {
                // Recorded only on success, so a refused commit is not looked for later.
                if (ok) ledger.committed(token);
                // A concurrent switch can remove the caller's file mid-commit (see the test above).
                acceptable = acceptable || err == "workdir is clean" || err == "work directory is dirty";
            } else if (command == "switch_commit" || command == "diff_commits") {
                // A commit deleted while it is read loses its objects to the deletion's collection;
                // the read then fails on a missing object. The listed commits are all read in the end.
                acceptable = acceptable || err == "io error";
            } else if (command == "delete_commit" && ok) {
                ledger.deleted(target_token);
            } else if (command == "delete_commit" &&
                       err == "insufficient permissions to access " + args["commitHash"].get<std::string>()) {
                // The active commit is not deleted.
                acceptable = true;
            } else if (command == "get_commits" && ok) {
                // From here on the thread picks from the new list.
                known = listed_commits(answer);
            } else if (answer.is_null()) {
                acceptable = false;
            }
            if (!acceptable) ledger.complain(command + " " + args.dump() + " -> " + answer.dump());
        }
    };
    std::vector<std::jthread> callers;
    for (int d = 0; d < 2; ++d) {
        for (int t = 0; t < kThreadsPerDriver; ++t) callers.emplace_back(caller, d, t);
    }
    callers.clear();  // joins

    EXPECT_THAT(ledger.complaints(), testing::IsEmpty());
    // The callers are gone, so nothing can excuse a refusal from here on.
    const json final_answer = drivers[0]->call("get_commits", {{"directory", dir}});
    const auto listed = listed_commits(final_answer);
    ASSERT_FALSE(listed.empty()) << final_answer;
    std::set<std::string> present;
    // Compared by token, because a reword has given the commit another id since it was made.
    for (const auto& commit : listed) present.insert(token_of(commit.message));
    for (const auto& token : ledger.kept()) EXPECT_TRUE(present.contains(token)) << "lost commit " << token;
    // A switch reads every tree and file object of its commit.
    for (const auto& commit : listed) {
        // Asked of the second driver, while the list came from the first, so the two processes
        // must agree on what the repository holds.
        const json switched = drivers[1]->call("switch_commit", {{"directory", dir}, {"commitHash", commit.hash}});
        EXPECT_TRUE(switched.contains("ok")) << commit.hash << " " << switched;
    }
    for (auto& driver : drivers) {
        EXPECT_EQ(driver->finish(), 0) << "the driver neither crashed nor hung";
        EXPECT_THAT(driver->extra_lines(), testing::IsEmpty()) << "one answer per call";
    }
}

// The bytes each commit of the racing test records, by the token in its message.
std::map<std::string, std::string> racing_files(int n) {
    // Commit n has 14 files: twelve with text of its own, only-n.txt, which no other commit has,
    // and big.bin, 3 MiB of one letter ('a' for commit 0, 'l' for commit 11). A folder that mixes
    // two commits therefore matches neither.
    std::map<std::string, std::string> files;
    for (int f = 0; f < 12; ++f)
        files[fmt::format("f{}.txt", f)] = fmt::format("commit {} file {} ", n, f) + std::string(2000 + f, 'x');
    files[fmt::format("only-{}.txt", n)] = "only here";
    // Makes every switch long enough for a rewrite to run beside it.
    files["big.bin"] = std::string(std::size_t{3} << 20, static_cast<char>('a' + n));
    return files;
}

std::map<std::string, std::string> project_files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // Reads the top level alone, keyed by bare file name, so the result can be compared directly
    // with racing_files().
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = karvo::test::read_file(entry.path());
    }
    return files;
}

// Two threads switch through one driver while two reword and delete through the other. At the end
// the active commit must be a listed one, and switching to each listed commit must bring back
// exactly its files.
TEST(DriverLoad, SwitchesRacingRewordsAndDeletionsKeepTheActiveCommitAndEveryListedCommitWhole) {
    karvo::test::TempDir root;
    const auto environment = driver_environment(root.path());
    std::array<std::unique_ptr<test::DriverClient>, 2> drivers;
    for (auto& driver : drivers) {
        driver = std::make_unique<test::DriverClient>(environment, root.path());
        ASSERT_TRUE(driver->started());
    }
    const fs::path dir = root / "project";
    fs::create_directories(dir);
    const json initialized = drivers[0]->call("initialize_repository", {{"directory", dir.string()}});
    ASSERT_TRUE(initialized.contains("ok")) << initialized;
    constexpr int kCommits = 12;
    for (int n = 0; n < kCommits; ++n) {
        // Clears the files of the commit before. Otherwise only-0.txt would also be recorded in
        // commit 1, and the exact comparison at the end would fail.
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) fs::remove(entry.path());
        }
        for (const auto& [name, bytes] : racing_files(n)) write_file(dir / name, bytes);
        const json made = drivers[0]->call(
            "commit", {{"directory", dir.string()}, {"message", fmt::format("token {}", n)}, {"author", "race"}});
        ASSERT_TRUE(made.contains("ok")) << made;
    }

    std::mutex complaints_mutex;
    std::vector<std::string> complaints;
    // Complaints come from all four threads, so adding one takes the mutex; they are read after
    // the join, when no lock is needed.
    const auto complain = [&](std::string what) {
        std::lock_guard lock(complaints_mutex);
        complaints.push_back(std::move(what));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // Driver 0 switches; driver 1 rewords and deletes. Each keeps its own view of the history.
    const auto caller = [&](int driver_index, int thread_index) {
        test::DriverClient& driver = *drivers[driver_index];
        std::mt19937 random(static_cast<unsigned>(driver_index * 100 + thread_index));
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
            // Listed anew in each round, unlike in the test above, so an id can be stale only
            // through a change made since this call.
            const auto listed = listed_commits(driver.call("get_commits", {{"directory", dir.string()}}));
            if (listed.size() < 2) return;
            const Listed& picked = listed[std::uniform_int_distribution<std::size_t>(0, listed.size() - 1)(random)];
            json args = {{"directory", dir.string()}, {"commitHash", picked.hash}};
            std::string command = "switch_commit";
            if (driver_index == 1) {
                // Deletes in about a third of the rounds, while more than four commits are listed.
                // Both deleting threads may see five and delete one each, which leaves three, so
                // the history does not run empty.
                if (listed.size() > 4 && random() % 3 == 0) {
                    command = "delete_commit";
                } else {
                    command = "edit_commit";
                    // Commit 7 becomes, for example, "token 7 reworded 1-42"; the number in front
                    // is what the final check uses to find the expected files.
                    args["newMessage"] =
                        fmt::format("token {} reworded {}-{}", token_of(picked.message), thread_index, i);
                }
            }
            const json answer = driver.call(command, args);
            const std::string err = answer.value("err", "");
            // The two exclude each other through the lock files; a commit picked from an older listing
            // may have been rewritten or deleted since; the active commit is not deleted.
            const bool acceptable =
                answer.contains("ok") || err.starts_with("lock file already exists ") ||
                err.starts_with("commit not found ") ||
                (command == "delete_commit" && err == "insufficient permissions to access " + picked.hash);
            if (!acceptable) complain(command + " " + args.dump() + " -> " + answer.dump());
            // An active commit that names no commit makes the status check fail until the next switch.
            // A check that read the active commit just before a rewrite replaced it fails once; the
            // next one reads the new active commit.
            json status;
            // Up to three tries, ending at the first success. A complaint is made only when all
            // three fail, which points to a lasting fault and not to a moment's race.
            for (int attempt = 0; attempt < 3; ++attempt) {
                status = driver.call("need_commit", {{"directory", dir.string()}});
                if (status.contains("ok")) break;
            }
            if (!status.contains("ok")) complain("need_commit after " + command + " -> " + status.dump());
        }
    };
    std::vector<std::jthread> callers;
    for (int d = 0; d < 2; ++d) {
        for (int t = 0; t < 2; ++t) callers.emplace_back(caller, d, t);
    }
    callers.clear();  // joins
    EXPECT_THAT(complaints, testing::IsEmpty());

    const auto listed = listed_commits(drivers[0]->call("get_commits", {{"directory", dir.string()}}));
    ASSERT_FALSE(listed.empty());
    const json active = drivers[0]->call("get_active_commit", {{"directory", dir.string()}});
    ASSERT_TRUE(active.contains("ok")) << active;
    const std::string active_hash = active["ok"].get<std::string>();
    // Hashes are compared here, not tokens: the active commit must be the current id after the
    // last reword, not one that a reword replaced.
    EXPECT_TRUE(std::ranges::any_of(listed, [&](const Listed& c) { return c.hash == active_hash; }))
        << "the active commit names no listed commit: " << active;
    const json need = drivers[1]->call("need_commit", {{"directory", dir.string()}});
    EXPECT_TRUE(need.contains("ok")) << need;
    for (const auto& commit : listed) {
        const json switched =
            drivers[1]->call("switch_commit", {{"directory", dir.string()}, {"commitHash", commit.hash}});
        ASSERT_TRUE(switched.contains("ok")) << commit.hash << " " << switched;
        // Comparing the whole maps catches a missing file, one left over from the previous switch
        // and wrong bytes alike. The number in the token, 7 in the example above, selects the
        // expected files.
        EXPECT_EQ(project_files(dir), racing_files(std::stoi(token_of(commit.message)))) << commit.message;
    }
    for (auto& driver : drivers) EXPECT_EQ(driver->finish(), 0) << "the driver neither crashed nor hung";
}

}  // namespace
}  // namespace tembrivol
