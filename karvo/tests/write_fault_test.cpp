// A disk that fills up, fails a write or writes less than it was asked, at every write of commit,
// switch and the metadata writers in turn. Whatever write fails, the operation answers an error that
// names the failure (never success), nothing already stored is lost (the history, marks, rules and
// the user's files are as before or as after the operation), and once the disk is sound again the
// same operation succeeds and gives what it gives without a fault. A short write is no failure: the
// operation must succeed as if nothing had happened.
//
// Every case runs in a child process (this test program run again, see fresh_process.hpp) on its
// own copy of the operation's repository, with the fault armed for the nth write, copy or flush of
// the file helper; n counts up until the operation finishes without reaching it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/env.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/lock.hpp"
#include "karvo/marks.hpp"
#include "karvo/migration.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/fresh_process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_repository.hpp"
#include "utils/file_io.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using file_io::faults::Fault;

constexpr const char* kOperationVariable = "KARVO_FAULT_OPERATION";
constexpr const char* kProjectVariable = "KARVO_FAULT_PROJECT";
constexpr const char* kFaultVariable = "KARVO_FAULT_KIND";
constexpr const char* kNthVariable = "KARVO_FAULT_NTH";

// Sizes on both sides of the threshold where objects stream through a temporary file.
const std::string kSmall = "a small text";
const std::string kLarge(3 * kLargeFileThreshold + 17, 'L');

// A commit's message without the line feed that the commit text ends it with.
std::string title(const Commit& commit) {
    std::string text = commit.message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string hash_of(const Repository& repo, const std::string& message) {
    auto commits = get_commits(repo);
    if (!commits) return {};
    for (const auto& commit : *commits) {
        if (title(commit) == message) return commit.hash;
    }
    return {};
}

// One operation under test. `arrange` builds its repository in the parent; `run` is what the child
// does with the fault armed (and what the parent repeats once the disk is sound).
struct Operation {
    const char* name;
    std::function<void(const test::TestRepository& t)> arrange;
    std::function<Status(const fs::path& project)> run;
    // The operation creates the repository itself, so it starts from a folder without one.
    bool starts_empty = false;
};

Result<Repository> open_existing(const fs::path& project) { return open_repository(project, false); }

// The run of an operation on a project that exists.
std::function<Status(const fs::path&)> on_project(std::function<Status(const Repository&)> act) {
    return [act = std::move(act)](const fs::path& project) -> Status {
        auto repo = open_existing(project);
        if (!repo) return fail(repo.error());
        return act(*repo);
    };
}

// Three commits: a small and a large file changed in each, a folder that comes and goes.
void three_commits(const test::TestRepository& t) {
    t.write("notes.txt", kSmall + " one");
    t.write("drawing.bin", kLarge + "one");
    t.write("old/gone.txt", kSmall);
    ASSERT_TRUE(create_commit(t.repo(), "first", "t"));
    t.write("notes.txt", kSmall + " two");
    t.write("drawing.bin", kLarge + "two");
    ASSERT_TRUE(create_commit(t.repo(), "second", "t"));
    t.write("notes.txt", kSmall + " three, longer");
    t.write("drawing.bin", kLarge + "three");
    t.remove("old");
    t.write("new/made.txt", kSmall + " new");
    ASSERT_TRUE(create_commit(t.repo(), "third", "t"));
}

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"commit",
         [](const test::TestRepository& t) {
             three_commits(t);
             t.write("notes.txt", kSmall + " four");
             t.write("drawing.bin", kLarge + "four");
             t.write("more/added.bin", kLarge + "added");
         },
         on_project([](const Repository& repo) -> Status {
             KARVO_TRY(create_commit(repo, "fourth", "t"));
             return {};
         })},
        {"switch", three_commits,
         on_project([](const Repository& repo) -> Status { return switch_commit(repo, hash_of(repo, "first")); })},
        {"reword", three_commits, on_project([](const Repository& repo) -> Status {
             return edit_commit(repo, hash_of(repo, "first"), "first, reworded");
         })},
        {"delete", three_commits,
         on_project([](const Repository& repo) -> Status { return delete_commit(repo, hash_of(repo, "second")); })},
        {"mark a commit", three_commits, on_project([](const Repository& repo) -> Status {
             if (auto made = init_marks(repo); !made) return made;
             return set_commit_mark(repo, "red", hash_of(repo, "second"));
         })},
        {"ignore rules", three_commits, on_project([](const Repository& repo) -> Status {
             return update_ignore(repo, {"*.tmp", "build/"});
         })},
        {"create a project", [](const test::TestRepository& t) { t.write("notes.txt", kSmall); },
         [](const fs::path& project) -> Status {
             auto repo = open_repository(project, true);
             if (!repo) return fail(repo.error());
             return migrate_index(*repo);
         },
         true},
    };
    return all;
}

// A commit that stores enough for the disk to be started on its objects while it still stores them
// (see object/object_write_back.hpp), by a write-back that is not one of the numbered calls.
const Operation& large_commit() {
    static const Operation operation = {"large commit",
                                        [](const test::TestRepository& t) {
                                            three_commits(t);
                                            t.write("notes.txt", kSmall + " four");
                                            t.write("scan.bin", std::string((std::size_t{9} << 20) + 5, 'S'));
                                        },
                                        operations().front().run};
    return operation;
}

const Operation& operation_named(std::string_view name) {
    if (large_commit().name == name) return large_commit();
    for (const auto& operation : operations()) {
        if (operation.name == name) return operation;
    }
    throw std::invalid_argument("no operation " + std::string(name));
}

TEST(WriteFaultChild, DISABLED_RunWithFault) {
    const auto name = env::get(kOperationVariable);
    const auto project = env::get(kProjectVariable);
    const auto fault = env::get(kFaultVariable);
    const auto nth = env::get(kNthVariable);
    if (!name || !project || !fault || !nth || !test::is_fresh_child()) GTEST_SKIP() << "only run by the fault table";
    const Operation& operation = operation_named(*name);
    file_io::faults::arm(static_cast<Fault>(std::stoi(*fault)), std::stoull(*nth));
    const auto result = operation.run(*project);
    const bool fired = file_io::faults::fired();
    file_io::faults::disarm();
    test::write_child_output(
        std::string(fired ? "fired\n" : "clean\n") +
        (result ? std::string("ok") : result.error().display() + "\n" + result.error().diagnostic()));
}

// What the user has in a project: each commit (by title) with its tree, its parents and its mark,
// the head's and the active commit's title, the ignore rules and the folder's files.
struct ProjectState {
    std::map<std::string, std::string> commits;
    std::string head;
    std::string active;
    std::string rules;
    std::map<std::string, std::string> folder;
    bool operator==(const ProjectState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ProjectState& state) {
    for (const auto& [name, line] : state.commits) out << name << ": " << line << "\n";
    out << "head: " << state.head << "\nactive: " << state.active << "\nrules: " << state.rules << "\nfolder:";
    for (const auto& [name, content] : state.folder) out << " " << name << " (" << content.size() << " bytes)";
    return out << "\n";
}

std::string title_of(const std::vector<Commit>& commits, const Result<std::string>& hash) {
    if (!hash) return "<" + hash.error().diagnostic() + ">";
    for (const auto& commit : commits) {
        if (commit.hash == *hash) return title(commit);
    }
    return "<unlisted " + *hash + ">";
}

ProjectState state_of(const fs::path& project) {
    ProjectState state;
    state.folder = test::folder_snapshot(project);
    if (!fs::exists(paths::metadata_dir(project))) return state;
    auto repo = open_existing(project);
    if (!repo) {
        state.head = "<cannot open: " + repo.error().diagnostic() + ">";
        return state;
    }
    auto commits = get_commits(*repo);
    if (!commits) {
        state.head = "<cannot list: " + commits.error().diagnostic() + ">";
        return state;
    }
    for (const auto& commit : *commits) {
        std::string line = commit.tree + " <-";
        for (const auto& parent : commit.parents) line += " " + title_of(*commits, parent);
        // Every tree must still read back whole, which checks its objects against their ids.
        if (auto tree = read_commit_tree(*repo, commit.hash); !tree) line += " <unreadable tree>";
        if (const auto mark = get_commit_mark(*repo, commit.hash)) line += " mark " + mark->name;
        state.commits[title(commit)] = line;
    }
    state.head = title_of(*commits, get_head_commit(*repo));
    state.active = title_of(*commits, get_active_commit(*repo));
    std::error_code ec;
    if (fs::exists(paths::ignore_file_path(*repo), ec)) state.rules = test::read_file(paths::ignore_file_path(*repo));
    return state;
}

// Runs the operation on a sound disk. A fault armed beyond any write it makes keeps the flushes
// from waiting on the disk, which the hundreds of runs of this table would otherwise do.
Status without_flushes(const Operation& operation, const fs::path& project) {
    file_io::faults::arm(Fault::IoError, std::numeric_limits<std::uint64_t>::max());
    auto result = operation.run(project);
    file_io::faults::disarm();
    return result;
}

// Every commit from before is there as it was, and every other one is one the operation makes:
// an operation stopped half way may have recorded some of its steps, but lost nothing.
void expect_history_kept(const ProjectState& now, const ProjectState& before, const ProjectState& after) {
    if (now.commits == after.commits) return;
    for (const auto& [name, line] : before.commits) {
        const auto found = now.commits.find(name);
        EXPECT_TRUE(found != now.commits.end() && found->second == line) << "lost: " << name << "\n" << now;
    }
    for (const auto& [name, line] : now.commits) {
        const auto found = after.commits.find(name);
        EXPECT_TRUE(before.commits.contains(name) || (found != after.commits.end() && found->second == line))
            << "made up: " << name << "\n"
            << now;
    }
    EXPECT_TRUE(now.head == before.head || now.head == after.head) << now;
    EXPECT_TRUE(now.active == before.active || now.active == after.active) << now;
    EXPECT_TRUE(now.rules == before.rules || now.rules == after.rules) << now.rules;
}

// Every file of the folder is as it was before or as it is after the operation.
void expect_each_file_before_or_after(const ProjectState& now, const ProjectState& before, const ProjectState& after) {
    std::set<std::string> names;
    for (const auto* state : {&now, &before, &after}) {
        for (const auto& [name, _] : state->folder) names.insert(name);
    }
    for (const auto& name : names) {
        auto value = [&](const ProjectState& state) {
            const auto found = state.folder.find(name);
            return found == state.folder.end() ? std::string("<absent>") : found->second;
        };
        EXPECT_TRUE(value(now) == value(before) || value(now) == value(after)) << name << " holds " << value(now);
    }
}

void copy_project(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

struct FaultCase {
    Fault fault;
    const char* what;
    // Text that the error's diagnostic must hold.
    const char* named;
    // How the user's text names the failure, unless it is a file step's plain "io error".
    const char* shown;
};

// One operation a test, so that the operations' tables run side by side.
class WriteFaultTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WriteFaultTest, EveryWriteFailsCleanly) {
    const std::vector<FaultCase> faults = {
        {Fault::NoSpace, "no space left", "StorageFull", "No space left on device (os error 28)"},
        {Fault::IoError, "I/O error", "Input/output error", "Input/output error (os error 5)"},
        {Fault::ShortWrite, "short write", "", ""},
    };
    const Operation& operation = operations()[GetParam()];
    test::TestRepository t;
    operation.arrange(t);
    if (HasFatalFailure()) return;
    test::TempDir scratch;
    const fs::path original = scratch / "original";
    copy_project(t.workdir(), original);
    if (operation.starts_empty) fs::remove_all(paths::metadata_dir(original));
    const ProjectState before = state_of(original);
    const fs::path reference = scratch / "reference";
    copy_project(original, reference);
    ASSERT_TRUE(operation.run(reference)) << "the operation fails even without a fault";
    const ProjectState after = state_of(reference);
    ASSERT_NE(before, after);

    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        int writes = 0;
        const auto started = std::chrono::steady_clock::now();
        for (std::uint64_t nth = 1;; ++nth) {
            SCOPED_TRACE("fault at write " + std::to_string(nth));
            ASSERT_LT(nth, 200u) << "the operation never finished";
            const fs::path project = scratch / (std::string("case-") + std::to_string(nth));
            fs::remove_all(project);
            copy_project(original, project);
            test::FreshProcess child("WriteFaultChild.DISABLED_RunWithFault",
                                     {{kOperationVariable, operation.name},
                                      {kProjectVariable, project.string()},
                                      {kFaultVariable, std::to_string(static_cast<int>(fault.fault))},
                                      {kNthVariable, std::to_string(nth)}},
                                     60);
            const auto outcome = child.wait();
            ASSERT_TRUE(outcome.passed()) << outcome.description() << ": " << outcome.output;
            const auto newline = outcome.output.find('\n');
            ASSERT_NE(newline, std::string::npos) << outcome.output;
            const bool fired = outcome.output.substr(0, newline) == "fired";
            std::string answer = outcome.output.substr(newline + 1);
            std::string shown;
            if (const auto second = answer.find('\n'); second != std::string::npos) {
                shown = answer.substr(0, second);
                answer.erase(0, second + 1);
            }
            if (!fired) {
                EXPECT_EQ(answer, "ok");
                writes = static_cast<int>(nth) - 1;
                fs::remove_all(project);
                break;
            }
            if (fault.fault == Fault::ShortWrite) {
                EXPECT_EQ(answer, "ok");
                EXPECT_EQ(state_of(project), after);
                fs::remove_all(project);
                continue;
            }
            EXPECT_NE(answer, "ok") << "a failed write was reported as success";
            EXPECT_THAT(answer, ::testing::HasSubstr(fault.named));
            // A file step of the library shows "io error" and leaves the cause to the log; every
            // other failure names it where the user reads it.
            if (shown != "io error") EXPECT_THAT(shown, ::testing::EndsWith(fault.shown)) << answer;

            if (auto repo = open_existing(project)) {
                EXPECT_FALSE(is_locked(*repo)) << "a failed operation left its lock behind";
                // A rewrite stopped after its journal is completed by the next lock clean-up,
                // which the interface asks for when it opens a project.
                (void)cleanup_lock_files(*repo);
            }
            const ProjectState now = state_of(project);
            // A half-made project has no history to keep; making it again must work (below).
            if (!operation.starts_empty) expect_history_kept(now, before, after);
            expect_each_file_before_or_after(now, before, after);
            if (now.commits == before.commits) {
                const auto again = without_flushes(operation, project);
                EXPECT_TRUE(again) << "once the disk is sound: " << again.error().diagnostic();
                EXPECT_EQ(state_of(project), after);
            } else if (auto repo = open_existing(project)) {
                // Partly recorded: the project still works.
                const auto status = workdir_status(*repo);
                EXPECT_TRUE(status) << status.error().diagnostic();
            }
            fs::remove_all(project);
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::printf("%s, %s: %d writes, %lld ms\n", operation.name, fault.what, writes,
                    static_cast<long long>(took.count()));
    }
}

// A commit's early write-backs (during a large run of blobs, and of the blobs before the trees are
// made) learn of a lost write before the final flush does, and the file system reports it only once:
// the commit must fail on it before any reference names a commit.
TEST(WriteBackFault, ALostWriteFailsTheCommitBeforeAnyReferenceMoves) {
    for (const Operation* operation : {&operations().front(), &large_commit()}) {
        SCOPED_TRACE(operation->name);
        test::TestRepository t;
        operation->arrange(t);
        if (HasFatalFailure()) return;
        test::TempDir scratch;
        const fs::path project = scratch / "project";
        copy_project(t.workdir(), project);
        const ProjectState before = state_of(project);
        const fs::path reference = scratch / "reference";
        copy_project(project, reference);
        ASSERT_TRUE(without_flushes(*operation, reference));
        const ProjectState after = state_of(reference);

        test::FreshProcess child("WriteFaultChild.DISABLED_RunWithFault",
                                 {{kOperationVariable, operation->name},
                                  {kProjectVariable, project.string()},
                                  {kFaultVariable, std::to_string(static_cast<int>(Fault::WriteBackError))},
                                  {kNthVariable, "1"}},
                                 60);
        const auto outcome = child.wait();
        ASSERT_TRUE(outcome.passed()) << outcome.description() << ": " << outcome.output;
        EXPECT_THAT(outcome.output, ::testing::StartsWith("fired\nio error\n")) << "the write-back never ran";
        EXPECT_THAT(outcome.output, ::testing::HasSubstr("Input/output error"));

        auto repo = open_existing(project);
        ASSERT_TRUE(repo);
        EXPECT_FALSE(is_locked(*repo));
        EXPECT_EQ(state_of(project), before);
        ASSERT_TRUE(without_flushes(*operation, project)) << "once the disk is sound";
        EXPECT_EQ(state_of(project), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, WriteFaultTest, ::testing::Range(std::size_t{0}, operations().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : std::string(operations()[info.param].name)) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace karvo
