/*
 * Drives CommandDispatcher with fake bodies, a fake shell and an executor that runs tasks only
 * when a test tells it to. A call goes in as a name, JSON arguments and a window name; the tests
 * then look at two logs, the work that reached the fakes and the answers that reached the
 * responder. Because tasks wait in the executor, a test can look at the state between dispatch and
 * execution and so tell inline commands from those that run as tasks. Later tests cover
 * exceptions, dropped or refused tasks, throwing responders and quitting, where the number of
 * answers matters as much as their content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "support/command_fakes.hpp"

namespace tembrivol::commands {
namespace {

using nlohmann::json;
using test::Answer;

// Both logs keep growing during a test, so a test that makes several calls clears them between
// steps when it wants to look at one call alone.
class DispatcherTest : public ::testing::Test {
protected:
    // Dispatches a call whose arguments are given as the page would send them, as JSON text.
    void call(const std::string& name, std::string_view arguments = "{}", const std::string& window = "main") {
        // Parsing from text matters for numbers: the parser keeps 2, -1 and 2.0 as unsigned,
        // signed and floating values, and the count checks depend on that difference.
        dispatcher.dispatch_command({name, json::parse(arguments), window}, answers.responder());
    }

    // Dispatches, runs whatever task it started, and returns the one answer.
    Answer answer_of(const std::string& name, std::string_view arguments = "{}") {
        call(name, arguments);
        // For a command that runs inline this finds no task of its own, so the helper serves both
        // kinds.
        executor.run_all();
        const auto all = answers.answers();
        // This is a non-fatal check, so an empty log must still be handled below; front() on an
        // empty vector would be undefined. A caller that uses the helper twice has to clear the
        // answers first, or the count is 2.
        EXPECT_EQ(all.size(), 1u) << name << " " << arguments;
        return all.empty() ? Answer{} : all.front();
    }

    // Drops the thread of each record and keeps the calls in the order they arrived, for tests
    // that care about what ran but not where.
    std::vector<json> work_done() const {
        std::vector<json> calls;
        for (const auto& record : work.records()) calls.push_back(record.call);
        return calls;
    }

    // Members are built in declaration order: the log has to precede the two fakes that take it,
    // and the dispatcher comes last because it takes the fakes and the executor.
    test::WorkLog work;
    test::FakeBodies bodies{work};
    test::FakeShell shell{work};
    test::ManualExecutor executor;
    test::AnswerLog answers;
    CommandDispatcher dispatcher{bodies, shell, executor};
};

// One refused call: the command, its arguments as JSON text, and the complete failure text
// expected, prefix included.
struct ArgumentFailure {
    std::string command;
    std::string arguments;
    std::string text;
};

TEST_F(DispatcherTest, BadArgumentsAreAnsweredWithTheTextOfTheFirstFailingArgumentAndNothingRuns) {
    // Arguments are decoded in the command's own order and the first failure ends it. For commit
    // that order starts with directory, then message: with directory "/d", message null and author
    // 5, the answer names message and does not mention author. The wording also depends on the
    // argument: a plain text expects "a borrowed string", while setupArgs, the arguments of
    // initialize_repository and list elements expect "a string".
    const std::vector<ArgumentFailure> cases = {
        // A missing key, in decoding order: the first missing one is named.
        {"commit", R"({"directory":"/d","author":"me"})",
         "invalid args `message` for command `commit`: command commit missing required key message"},
        {"commit", R"({"author":"me"})",
         "invalid args `directory` for command `commit`: command commit missing required key directory"},
        {"copy_dir", "{}",
         "invalid args `sourcePath` for command `copy_dir`: command copy_dir missing required key sourcePath"},
        {"rename_project", R"({"id":"x"})",
         "invalid args `name` for command `rename_project`: command rename_project missing required key name"},
        {"cleanup_lock_files", "{}",
         "invalid args `directory` for command `cleanup_lock_files`: command cleanup_lock_files missing required key "
         "directory"},
        {"switch_to_mini_mode", R"({"projectId":"p"})",
         "invalid args `expanded` for command `switch_to_mini_mode`: command switch_to_mini_mode missing required key "
         "expanded"},
        {"cleanup_log_files", "{}",
         "invalid args `days` for command `cleanup_log_files`: command cleanup_log_files missing required key days"},
        {"update_ignore", R"({"fileTypes":[]})",
         "invalid args `directories` for command `update_ignore`: command update_ignore missing required key "
         "directories"},
        // Keys are compared exactly; arguments that are no object leave every key missing.
        {"get_commits", R"({"Directory":"/d"})",
         "invalid args `directory` for command `get_commits`: command get_commits missing required key directory"},
        {"get_commits", "[]",
         "invalid args `directory` for command `get_commits`: command get_commits missing required key directory"},
        {"get_commits", "null",
         "invalid args `directory` for command `get_commits`: command get_commits missing required key directory"},
        {"get_commits", R"(["/d"])",
         "invalid args `directory` for command `get_commits`: command get_commits missing required key directory"},
        // Texts: every kind of wrong value, and the arguments that expect "a string".
        {"get_commits", R"({"directory":null})",
         "invalid args `directory` for command `get_commits`: invalid type: unit value, expected a borrowed string"},
        {"commit", R"({"directory":"/d","message":null,"author":5})",
         "invalid args `message` for command `commit`: invalid type: unit value, expected a borrowed string"},
        {"get_project", R"({"id":true})",
         "invalid args `id` for command `get_project`: invalid type: boolean `true`, expected a borrowed string"},
        {"get_project", R"({"id":7})",
         "invalid args `id` for command `get_project`: invalid type: integer `7`, expected a borrowed string"},
        {"open", R"({"path":2.5})",
         "invalid args `path` for command `open`: invalid type: floating point `2.5`, expected a borrowed string"},
        {"get_project", R"({"id":["a"]})",
         "invalid args `id` for command `get_project`: invalid type: sequence, expected a borrowed string"},
        {"get_project", R"({"id":{"a":1}})",
         "invalid args `id` for command `get_project`: invalid type: map, expected a borrowed string"},
        {"initialize_repository", R"({"directory":null})",
         "invalid args `directory` for command `initialize_repository`: invalid type: unit value, expected a string"},
        {"initialize_repository", R"({"directory":"/d","name":5})",
         "invalid args `name` for command `initialize_repository`: invalid type: integer `5`, expected a string"},
        {"switch_to_main_mode", R"({"projectId":false})",
         "invalid args `projectId` for command `switch_to_main_mode`: invalid type: boolean `false`, expected a "
         "borrowed string"},
        {"switch_to_main_mode", R"({"setupArgs":[]})",
         "invalid args `setupArgs` for command `switch_to_main_mode`: invalid type: sequence, expected a string"},
        // Flags.
        {"switch_to_mini_mode", R"({"expanded":"true"})",
         "invalid args `expanded` for command `switch_to_mini_mode`: invalid type: string \"true\", expected a "
         "boolean"},
        {"switch_to_mini_mode", R"({"expanded":1})",
         "invalid args `expanded` for command `switch_to_mini_mode`: invalid type: integer `1`, expected a boolean"},
        {"switch_to_mini_mode", R"({"expanded":null})",
         "invalid args `expanded` for command `switch_to_mini_mode`: invalid type: unit value, expected a boolean"},
        // A string is shown quoted with escapes.
        {"switch_to_mini_mode", R"({"expanded":"a\"b\\c\n\t"})",
         R"(invalid args `expanded` for command `switch_to_mini_mode`: invalid type: string "a\"b\\c\n\t", expected a boolean)"},
        // Lists of texts.
        {"update_ignore", R"({"directories":"a","fileTypes":[]})",
         "invalid args `directories` for command `update_ignore`: invalid type: string \"a\", expected a sequence"},
        {"update_ignore", R"({"directories":null,"fileTypes":[]})",
         "invalid args `directories` for command `update_ignore`: invalid type: unit value, expected a sequence"},
        {"update_ignore", R"({"directories":["/a"],"fileTypes":[".psd",3]})",
         "invalid args `fileTypes` for command `update_ignore`: invalid type: integer `3`, expected a string"},
        {"update_ignore", R"({"directories":[null],"fileTypes":[]})",
         "invalid args `directories` for command `update_ignore`: invalid type: unit value, expected a string"},
        // Counts: only a non-negative integer written without fraction or exponent.
        {"cleanup_log_files", R"({"days":-1})",
         "invalid args `days` for command `cleanup_log_files`: invalid value: integer `-1`, expected u64"},
        {"cleanup_log_files", R"({"days":-9223372036854775808})",
         "invalid args `days` for command `cleanup_log_files`: invalid value: integer `-9223372036854775808`, expected "
         "u64"},
        {"cleanup_log_files", R"({"days":2.5})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `2.5`, expected u64"},
        {"cleanup_log_files", R"({"days":-0.5})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `-0.5`, expected u64"},
        {"cleanup_log_files", R"({"days":2.0})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `2.0`, expected u64"},
        {"cleanup_log_files", R"({"days":1e3})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `1000.0`, expected u64"},
        {"cleanup_log_files", R"({"days":1.5E+2})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `150.0`, expected u64"},
        {"cleanup_log_files", R"({"days":1e-7})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `0.0000001`, expected u64"},
        {"cleanup_log_files", R"({"days":18446744073709551616})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: floating point `18446744073709552000.0`, "
         "expected u64"},
        {"cleanup_log_files", R"({"days":"2"})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: string \"2\", expected u64"},
        {"cleanup_log_files", R"({"days":null})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: unit value, expected u64"},
        {"cleanup_log_files", R"({"days":true})",
         "invalid args `days` for command `cleanup_log_files`: invalid type: boolean `true`, expected u64"},
    };
    // For counts, the kind of number decides the text. -1 is an integer out of range, so it is an
    // "invalid value"; 2.0 and 1e3 are floating point, so they are an "invalid type" even though
    // they are whole. 18446744073709551616 is one more than the largest 64-bit unsigned integer,
    // so the parser falls back to a double, which is shown with its shortest digits as
    // 18446744073709552000.0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.arguments);
        // answer_of expects exactly one answer in the log, so the previous case's answer has to go
        // first.
        answers.clear();
        const Answer answer = answer_of(c.command, c.arguments);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, json(c.text));
        // The work log is not cleared between cases, so a command that ran by mistake also fails
        // the cases after it. The message calls front() only when the check has failed, which
        // means the list is not empty.
        EXPECT_TRUE(work_done().empty()) << "the command ran: " << work_done().front().dump();
    }
}

// One accepted call and what it must cause. The work is a JSON array that starts with the name of
// the method reached, which can differ from the command's name, as with open_devtool and
// open_devtools.
struct Routing {
    std::string command;
    std::string arguments;
    json work;  // what reached the bodies or the shell, arguments in the method's order
    json answer = nullptr;
};

// Every command by name: its arguments decoded into the right places, and where it ran.
TEST_F(DispatcherTest, EveryCommandReachesItsWorkWithItsArgumentsOnItsThread) {
    // Several calls give their keys in another order than the method takes them, to show that
    // decoding goes by name. diff_commits is sent targetCommit "t" before sourceCommit "s", and
    // its work must still be "/d", "s", "t".
    const std::vector<Routing> routes = {
        {"initialize_repository",
         R"({"directory":"/work/house","name":"House"})",
         {"initialize_repository", "/work/house", "House"}},
        {"open_repository", R"({"directory":"/d"})", {"open_repository", "/d"}},
        {"need_commit", R"({"directory":"/d"})", {"need_commit", "/d"}},
        {"commit", R"({"author":"me","message":"m","directory":"/d"})", {"commit", "/d", "m", "me"}},
        {"delete_commit", R"({"directory":"/d","commitHash":"c1"})", {"delete_commit", "/d", "c1"}},
        {"edit_commit", R"({"directory":"/d","commitHash":"c1","newMessage":"n"})", {"edit_commit", "/d", "c1", "n"}},
        {"switch_commit", R"({"directory":"/d","commitHash":"c1"})", {"switch_commit", "/d", "c1"}},
        {"diff_commits",
         R"({"directory":"/d","targetCommit":"t","sourceCommit":"s"})",
         {"diff_commits", "/d", "s", "t"}},
        {"get_commits", R"({"directory":"/d"})", {"get_commits", "/d"}},
        {"get_active_commit", R"({"directory":"/d"})", {"get_active_commit", "/d"}},
        {"get_lock_status", R"({"directory":"/d"})", {"get_lock_status", "/d"}},
        {"get_commit_mark", R"({"directory":"/d","commitHash":"c1"})", {"get_commit_mark", "/d", "c1"}},
        {"set_commit_mark",
         R"({"directory":"/d","commitHash":"c1","mark":"red"})",
         {"set_commit_mark", "/d", "c1", "red"}},
        {"unset_commit_mark", R"({"directory":"/d","commitHash":"c1"})", {"unset_commit_mark", "/d", "c1"}},
        {"cleanup_lock_files", R"({"directory":"/d"})", {"cleanup_lock_files", "/d"}},
        {"update_ignore",
         R"({"directories":["/b","/a"],"fileTypes":[".psd",""]})",
         {"update_ignore", {"/b", "/a"}, {".psd", ""}}},
        {"get_projects", "{}", {"get_projects"}},
        {"get_project", R"({"id":"p1"})", {"get_project", "p1"}},
        {"get_project_covers_folder", "{}", {"get_project_covers_folder"}},
        {"delete_project", R"({"id":"p1"})", {"delete_project", "p1"}},
        {"rename_project", R"({"id":"p1","name":"N"})", {"rename_project", "p1", "N"}},
        {"get_log_level", "{}", {"get_log_level"}},
        {"set_log_level", R"({"level":"debug"})", {"set_log_level", "debug"}},
        {"set_log_dir", R"({"dir":"/logs"})", {"set_log_dir", "/logs"}},
        {"open_devtool", "{}", {"open_devtools", "main"}},
        {"example_command", "{}", {"example_command", "main"}},
        {"switch_to_main_mode", R"({"projectId":"p1","setupArgs":"a b"})", {"open_main_mode", "p1", "a b"}},
        {"switch_to_mini_mode", R"({"expanded":true,"projectId":"p1"})", {"open_mini_mode", true, "p1"}},
        {"get_active_folder", "{}", {"read_active_folder"}, ""},
        {"open", R"({"path":"/f"})", {"open", "/f"}},
        {"get_log_dir", "{}", {"get_log_dir"}},
        {"cleanup_log_files", R"({"days":2})", {"cleanup_log_files", 2}},
        {"copy_dir", R"({"sourcePath":"/s","targetPath":"/t"})", {"copy_dir", "/s", "/t"}},
    };
    // The commands expected to finish during the dispatch itself; the other routes must start
    // exactly one task. A command that moves between the two groups has to be moved here too.
    const std::set<std::string> inline_commands = {"open", "get_log_dir", "cleanup_log_files", "copy_dir"};
    std::set<std::string> routed;
    for (const auto& route : routes) {
        SCOPED_TRACE(route.command);
        routed.insert(route.command);
        work.clear();
        answers.clear();
        // call is used here and not answer_of, because answer_of would run the task before its
        // waiting state could be checked.
        call(route.command, route.arguments);
        if (inline_commands.contains(route.command)) {
            // Done before the dispatcher returned, on the calling thread, with no task started.
            EXPECT_TRUE(executor.tasks.empty());
            ASSERT_EQ(answers.answers().size(), 1u);
            EXPECT_EQ(answers.answers()[0].thread, std::this_thread::get_id());
            ASSERT_EQ(work.records().size(), 1u);
            EXPECT_EQ(work.records()[0].thread, std::this_thread::get_id());
        } else {
            // Nothing but the task's start happens on the calling thread.
            EXPECT_EQ(executor.tasks.size(), 1u);
            EXPECT_TRUE(answers.answers().empty());
            EXPECT_TRUE(work.records().empty());
            executor.run_all();
        }
        // Comparing with a one-element list also rules out a second call to the bodies or the
        // shell.
        EXPECT_EQ(work_done(), std::vector<json>{route.work});
        ASSERT_EQ(answers.answers().size(), 1u);
        EXPECT_TRUE(answers.answers()[0].ok);
        EXPECT_EQ(answers.answers()[0].value, route.answer);
    }
    // quit_app gets no answer, so it does not fit the loop above and has its own test. It is added
    // by hand to make the two sets comparable.
    routed.insert("quit_app");
    std::set<std::string> known;
    for (const auto& entry : all_commands()) known.insert(std::string(entry.name));
    EXPECT_EQ(known, routed);
    // 33 routes and quit_app make 34. The set comparison would hide a name listed twice in the
    // table; the size does not. A new command needs a route above and a higher number here.
    EXPECT_EQ(all_commands().size(), 34u);
}

TEST_F(DispatcherTest, OptionalCountAndListArgumentsDecodeToTheValuesGiven) {
    // Arguments of null count as an object without keys. That is refused where a key is required,
    // but switch_to_main_mode has only optional texts, so it runs with both of them null. The
    // largest count accepted here, 18446744073709551615, is the direct neighbour of the one
    // refused in the bad-argument test.
    const std::vector<Routing> cases = {
        // A missing or null optional text is none; an empty string is an empty text.
        {"initialize_repository", R"({"directory":"/d"})", {"initialize_repository", "/d", nullptr}},
        {"initialize_repository", R"({"directory":"/d","name":null})", {"initialize_repository", "/d", nullptr}},
        {"initialize_repository", R"({"directory":"/d","name":""})", {"initialize_repository", "/d", ""}},
        {"switch_to_main_mode", "null", {"open_main_mode", nullptr, nullptr}},
        {"switch_to_mini_mode", R"({"expanded":false})", {"open_mini_mode", false, nullptr}},
        // Texts are taken unchanged, empty or not; folder texts need only be absolute.
        {"rename_project", R"({"id":"p1","name":""})", {"rename_project", "p1", ""}},
        {"get_commits", R"({"directory":"/工作/ "})", {"get_commits", "/工作/ "}},
        {"get_commits", R"({"directory":"//d/../e/"})", {"get_commits", "//d/../e/"}},
        // Keys that the command does not declare are ignored.
        {"get_commits", R"({"directory":"/d","extra":[1,{}],"Directory":5})", {"get_commits", "/d"}},
        {"get_projects", "[]", {"get_projects"}},
        {"get_projects", R"({"id":5})", {"get_projects"}},
        // Counts over the whole unsigned range.
        {"cleanup_log_files", R"({"days":0})", {"cleanup_log_files", 0}},
        {"cleanup_log_files", R"({"days":18446744073709551615})", {"cleanup_log_files", 18446744073709551615ULL}},
        {"update_ignore", R"({"directories":[],"fileTypes":[]})", {"update_ignore", json::array(), json::array()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.arguments);
        work.clear();
        answers.clear();
        const Answer answer = answer_of(c.command, c.arguments);
        EXPECT_TRUE(answer.ok) << answer.value.dump();
        // A wrong key such as "Directory":5 must neither replace the right one nor cause a type
        // failure, which the recorded arguments show.
        EXPECT_EQ(work_done(), std::vector<json>{c.work});
    }
}

TEST_F(DispatcherTest, ACountBuiltInMemoryAsASignedIntegerIsAcceptedWhenNotNegative) {
    // A value made by code rather than parsed from text is a signed integer even when positive.
    dispatcher.dispatch_command({"cleanup_log_files", {{"days", 2}}, "main"}, answers.responder());
    // No task has to be run first, since cleanup_log_files works inline. The JSON library compares
    // signed and unsigned integers by value, so 2 matches whichever kind the record holds.
    EXPECT_EQ(work_done(), (std::vector<json>{{"cleanup_log_files", 2}}));
}

TEST_F(DispatcherTest, AnUnknownNameIsAnsweredAtOnceAndRunsNothing) {
    // Near misses of real names: wrong case, a space before or after, a trailing newline. Names
    // must match exactly, without trimming or case folding.
    for (const std::string name : {"Commit", " commit", "commit ", "", "get_commits\n", "nope"}) {
        SCOPED_TRACE(name);
        answers.clear();
        // The arguments would satisfy both commit and get_commits, so a looser name match would
        // show up as work or a task and not as an argument failure.
        call(name, R"({"directory":"/d","message":"m","author":"a"})");
        ASSERT_EQ(answers.answers().size(), 1u);
        EXPECT_FALSE(answers.answers()[0].ok);
        // The name is echoed unchanged, so the empty name gives two spaces in a row: "command  not
        // found".
        EXPECT_EQ(answers.answers()[0].value, json("command " + name + " not found"));
        EXPECT_TRUE(executor.tasks.empty());
    }
    EXPECT_TRUE(work.records().empty());
}

TEST_F(DispatcherTest, TasksAnswerOnlyWhenTheyRunAndInTheOrderTheyFinish) {
    // Each call gets its own log, so an answer can be matched to its call whatever order the tasks
    // run in.
    test::AnswerLog first, second, third;
    dispatcher.dispatch_command({"get_commits", json::object(), "main"}, first.responder());
    dispatcher.dispatch_command({"get_commits", {{"directory", "/b"}}, "main"}, second.responder());
    dispatcher.dispatch_command({"get_commits", {{"directory", "/c"}}, "main"}, third.responder());
    // Even the call with a missing argument waits for its task.
    EXPECT_TRUE(first.answers().empty());
    ASSERT_EQ(executor.tasks.size(), 3u);

    // A task that has run leaves the list. After the third is taken out, index 0 is the first
    // call, and once that has run, index 0 is the second.
    executor.run(2);  // the last call finishes first
    EXPECT_EQ(third.answers().size(), 1u);
    EXPECT_TRUE(first.answers().empty());
    EXPECT_TRUE(second.answers().empty());
    executor.run(0);
    ASSERT_EQ(first.answers().size(), 1u);
    EXPECT_FALSE(first.answers()[0].ok);
    executor.run(0);
    // Three tasks ran but only two reached the bodies: the first call has no directory, so it was
    // answered from decoding alone.
    EXPECT_EQ(work_done(), (std::vector<json>{{"get_commits", "/c"}, {"get_commits", "/b"}}));
    for (const auto* log : {&first, &second, &third}) EXPECT_EQ(log->answers().size(), 1u);
}

TEST_F(DispatcherTest, ABodysValueOrFailureTextIsTheAnswer) {
    // The hook receives the name of the method called, so one function can fail for commit and
    // return a value for the others.
    bodies.behaviour = [](const std::string& method) -> CommandAnswer {
        if (method == "commit") return std::unexpected("workdir is clean");
        // Braces whose elements are all pairs starting with a string become an object, while {"x",
        // nullptr} stays an array. The default object type sorts its keys, so a comes before b in
        // the dump below although b was given first.
        return json{{"b", 1}, {"a", {"x", nullptr}}};
    };
    const Answer failed = answer_of("commit", R"({"directory":"/d","message":"m","author":"a"})");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.value, json("workdir is clean"));

    answers.clear();
    const Answer value = answer_of("get_log_dir");
    EXPECT_TRUE(value.ok);
    EXPECT_EQ(value.value.dump(), R"({"a":["x",null],"b":1})");
}

TEST_F(DispatcherTest, ShellServiceOutcomesAreAnswered) {
    shell.active_folder = std::string("/home/u/project");
    EXPECT_EQ(answer_of("get_active_folder").value, json("/home/u/project"));

    answers.clear();
    // The shell's services can fail like the bodies, and their text must arrive unchanged as a
    // failure.
    shell.active_folder = std::unexpected("poisoned lock: another task failed inside");
    const Answer poisoned = answer_of("get_active_folder");
    EXPECT_FALSE(poisoned.ok);
    EXPECT_EQ(poisoned.value, json("poisoned lock: another task failed inside"));

    answers.clear();
    shell.mode_outcome = std::unexpected("window not found");
    const Answer mode = answer_of("switch_to_mini_mode", R"({"expanded":true})");
    EXPECT_FALSE(mode.ok);
    EXPECT_EQ(mode.value, json("window not found"));

    answers.clear();
    // The earlier calls in this test also left work records, which would spoil the exact
    // comparison below.
    work.clear();
    // A window other than the default "main" shows that the name comes from the call and is not a
    // constant.
    call("open_devtool", "{}", "compare-commit-3");
    executor.run_all();
    EXPECT_EQ(work_done(), (std::vector<json>{{"open_devtools", "compare-commit-3"}}));
}

// A label for the trace, a function that throws, and the failure text the exception must turn
// into.
struct Thrown {
    std::string what;
    std::function<void()> raise;
    std::string text;
};

TEST_F(DispatcherTest, AnExceptionOutOfABodyIsAnsweredAsAFailureOnEitherThread) {
    const std::vector<Thrown> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory"},
        {"filesystem_error",
         [] {
             // what() of this exception would also carry "copy" and the path. The expected text is
             // made from the error code alone: no_such_file_or_directory is ENOENT, number 2.
             throw std::filesystem::filesystem_error("copy", "/a",
                                                     std::make_error_code(std::errc::no_such_file_or_directory));
         },
         "No such file or directory (os error 2)"},
        {"nlohmann type_error", [] { (void)json("x").get<int>(); },
         "[json.exception.type_error.302] type must be number, but is string"},
        {"runtime_error", [] { throw std::runtime_error("broken"); }, "broken"},
        {"not an exception", [] { throw 42; }, "unknown error"},
    };
    for (const auto& c : cases) {
        // get_projects runs as a task and get_log_dir runs inline, so each exception is tried on
        // both paths.
        for (const std::string command : {"get_projects", "get_log_dir"}) {
            SCOPED_TRACE(c.what + " in " + command);
            answers.clear();
            bodies.behaviour = [&](const std::string&) -> CommandAnswer {
                c.raise();
                // Not reached, since each raise throws; it gives the lambda a value to return on
                // paper. The thrown 42 has no what(), which is why it maps to a fixed text.
                return json(nullptr);
            };
            const Answer answer = answer_of(command);
            EXPECT_FALSE(answer.ok);
            EXPECT_EQ(answer.value, json(c.text));
        }
    }
}

TEST_F(DispatcherTest, AValueThatIsNotValidUnicodeIsAnsweredAsAFailure) {
    // The bad bytes sit in a plain string, in an object key and deep inside an array, so a check
    // of the top level alone would miss two of them. The JSON library stores such strings without
    // complaint and by default throws only when they are dumped.
    const std::vector<json> values = {
        json("/home/u/caf\xE9"),
        json::array({"ok", json::object({{"/a/\xFF", "Added"}})}),
        json::object({{"k", json::array({1, "\xC3"})}}),
    };
    for (const auto& value : values) {
        answers.clear();
        bodies.behaviour = [&](const std::string&) -> CommandAnswer { return value; };
        const Answer answer = answer_of("need_commit", R"({"directory":"/d"})");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, json("path contains invalid UTF-8 characters"));
    }
    // A failure text is always answerable: its bad bytes are replaced.
    answers.clear();
    bodies.behaviour = [](const std::string&) -> CommandAnswer {
        return std::unexpected("lock file already exists /d\xFF/.karvo/COMMIT.lock");
    };
    const Answer failure = answer_of("commit", R"({"directory":"/d","message":"m","author":"a"})");
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. The single bad byte becomes one
    // such character and the rest of the path is kept.
    EXPECT_EQ(failure.value, json("lock file already exists /d\xEF\xBF\xBD/.karvo/COMMIT.lock"));
}

TEST_F(DispatcherTest, ATaskDroppedUnrunStillAnswersItsCall) {
    call("get_commits", R"({"directory":"/d"})");
    // The task must exist before it is dropped, otherwise the answer below could come from the
    // dispatch itself.
    ASSERT_EQ(executor.tasks.size(), 1u);
    executor.tasks.clear();  // as a stopping executor may do
    ASSERT_EQ(answers.answers().size(), 1u);
    EXPECT_FALSE(answers.answers()[0].ok);
    // Destroying the task is what produces this answer, so the page is not left waiting for a call
    // that will not run.
    EXPECT_EQ(answers.answers()[0].value, json("command get_commits ended without an answer"));
    EXPECT_TRUE(work.records().empty());
}

TEST_F(DispatcherTest, AnExecutorThatRefusesTheTaskLeavesTheCallAnswered) {
    struct RefusingExecutor final : TaskExecutor {
        // The task is taken by value, so it is destroyed while the exception leaves this method.
        // That gives the same answer as a task dropped from a queue.
        void submit(Task) override { throw std::runtime_error("queue full"); }
    } refusing;
    // A second dispatcher is needed because the fixture's own one is tied to the manual executor.
    // It shares the fakes, and the executor is declared before it so that it outlives it.
    CommandDispatcher refused{bodies, shell, refusing};
    EXPECT_NO_THROW(refused.dispatch_command({"get_projects", json::object(), "main"}, answers.responder()));
    ASSERT_EQ(answers.answers().size(), 1u);
    EXPECT_EQ(answers.answers()[0].value, json("command get_projects ended without an answer"));
}

TEST_F(DispatcherTest, AResponderThatThrowsIsAskedOnceAndNothingReachesTheShell) {
    // Counts before it throws, so failed attempts are counted too. The counter lives outside
    // because the responder is handed over to the dispatcher and may be gone when the count is
    // read.
    struct ThrowingResponder final : Responder {
        int* calls;
        explicit ThrowingResponder(int* c) : calls(c) {}
        void succeed(json) override {
            ++*calls;
            throw std::runtime_error("page gone");
        }
        void fail(std::string) override {
            ++*calls;
            throw std::runtime_error("page gone");
        }
    };
    int calls = 0;
    EXPECT_NO_THROW(dispatcher.dispatch_command({"get_log_dir", json::object(), "main"},
                                                std::make_unique<ThrowingResponder>(&calls)));
    // A count of 2 would mean the responder's exception was taken for a failure of the command and
    // answered with fail, or that an end without an answer was reported on top.
    EXPECT_EQ(calls, 1);
    dispatcher.dispatch_command({"get_projects", json::object(), "main"}, std::make_unique<ThrowingResponder>(&calls));
    // get_projects answers from its task, so here the exception must be held back from whoever
    // runs the tasks and not just from the caller of dispatch_command.
    EXPECT_NO_THROW(executor.run_all());
    EXPECT_EQ(calls, 2);
}

TEST_F(DispatcherTest, QuitAppEndsTheProcessWithZeroAndIsNeverAnswered) {
    call("get_commits", R"({"directory":"/d"})");  // a task still waiting
    call("quit_app", R"({"ignored":true})");
    // The fake shell records the exit code and returns, which lets the test go on. The undeclared
    // key is ignored, as with other commands.
    EXPECT_EQ(work_done(), (std::vector<json>{{"end_process", 0}}));
    EXPECT_EQ(work.records()[0].thread, std::this_thread::get_id());
    // The responder given to quit_app goes unused, and that must not bring out the "ended without
    // an answer" failure either.
    EXPECT_TRUE(answers.answers().empty());
    EXPECT_EQ(executor.tasks.size(), 1u);  // not waited for
}

}  // namespace
}  // namespace tembrivol::commands
