/*
 * Checks the repository commands of AppCommandBodies by running them on real folders and comparing
 * the JSON value or error text they answer, the files they leave under .karvo and the records they
 * write to the log. The fixture builds folders and commits through the same commands and cuts the
 * log text into records. Tests that count records take the count first and compare afterwards,
 * because making a project already logs an error for the missing legacy head. Two commits in a row
 * need a changed file between them, since an unchanged folder is refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/logging.hpp"
#include "commands/app_command_bodies.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "karvo/ignore.hpp"
#include "karvo/open.hpp"
#include "support/answer_printing.hpp"
#include "support/app_home.hpp"
#include "support/log_capture.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::write_file;
using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

// The log target of the command layer. It separates this layer's records from the library's and is
// also the prefix of the span names, so a change of the logged target has to be made here too;
// some expectations below spell it out as literal text.
constexpr std::string_view kTarget = "tembrivol::commands::vcs";

// Commands on real folders, in a temporary home (configuration, log files) and data folder
// (project registry).
class RepositoryCommands : public testing::Test {
protected:
    // The variables are set here, before a test body runs its first command. Without the unset, a
    // configuration path from the developer's own environment could replace the one in the
    // temporary home. NO_COLOR keeps escape codes out of the log text, which the tests compare
    // character by character.
    RepositoryCommands() {
        home_.vars().unset(karvo::kConfigPathVariable);
        home_.vars().set("NO_COLOR", "1");
        log_filter("error");
    }

    // Takes effect for the commands that run after it, so a test can make its project at the error
    // level and raise the level just for the command it looks at.
    void log_filter(const std::string& value) { home_.vars().set(karvo::log::kFilterVariable, value); }

    // A folder with two files, not yet a repository.
    fs::path project(const std::string& name) {
        const fs::path folder = home_.root() / name;
        write_file(folder / "plan.txt", "first plan");
        write_file(folder / "notes/todo.txt", "buy paint");
        return folder;
    }
    // A folder made a project, as the interface does it.
    fs::path initialized(const std::string& name) {
        const fs::path folder = project(name);
        // No name is given here. With the fixture's error level this call still leaves one record
        // of this layer, the failed migration of the legacy head, so log tests start from a count
        // and not from zero.
        auto id = bodies_.initialize_repository(folder.string(), std::nullopt);
        EXPECT_TRUE(id) << id.error();
        return folder;
    }
    // Returns the new commit's id, or an empty string after a failure. The check is an EXPECT
    // because ASSERT needs a function that returns void; the test therefore goes on after a failed
    // commit, with the empty id.
    std::string commit_now(const fs::path& folder, const std::string& message) {
        auto id = bodies_.commit(folder.string(), message, "tester");
        EXPECT_TRUE(id) << id.error();
        return id ? id->get<std::string>() : std::string();
    }

    // The records of the day's log files, each without its leading time.
    std::vector<std::string> records() const {
        // The files are read again on each call, so a list taken before a command does not grow;
        // call it again to see new records.
        const std::string text = karvo::test::read_folder(home_.home() / ".karvo/logs");
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            // A blank line ends a record, while single line breaks belong to it, as with the span
            // line below a message. If no blank line follows, the rest of the text is the last
            // record, and start then passes the end of the text and stops the loop.
            std::size_t end = text.find("\n\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string record = text.substr(start, end - start);
            // The cut is made at the first space. INFO is padded on the left to the width of
            // ERROR, so "<time>  INFO x" becomes " INFO x" with its leading space kept, and the
            // tests expect that space.
            const std::size_t after_time = record.find(' ');
            out.push_back(after_time == std::string::npos ? record : record.substr(after_time + 1));
            start = end + 2;
        }
        return out;
    }
    // The records of this layer, not those of the library.
    std::vector<std::string> command_records() const {
        std::vector<std::string> out;
        // The level takes five characters and a space follows, so the target starts at position 6
        // in both " INFO tembrivol" and "ERROR tembrivol". The colon and space in the comparison
        // keep out targets that merely begin with the same text. A record shorter than six
        // characters would make substr throw.
        for (const std::string& record : records()) {
            // "LEVEL target: message"
            if (record.substr(6).starts_with(std::string(kTarget) + ": ")) out.push_back(record);
        }
        return out;
    }
    // Builds the last line of a record logged inside a command. It has no line break at its end,
    // because records() has cut off the blank line, and so it can be used with EndsWith.
    static std::string span_line(std::string_view command, const fs::path& folder) {
        return fmt::format("    in {}::{} with directory: \"{}\"", kTarget, command, folder.string());
    }
    fs::path metadata(const fs::path& folder) const { return folder / ".karvo"; }

    // Declared before bodies_, so it is constructed first and destroyed last: the temporary home
    // is there for as long as the command object lives.
    test::AppHome home_;
    AppCommandBodies bodies_;
};

TEST_F(RepositoryCommands, InitializeCreatesTheRepositoryMigratesAndRegistersTheProject) {
    const fs::path folder = project("house");
    log_filter("info");  // spans are shown from the info level on
    auto id = bodies_.initialize_repository(folder.string(), "House");
    ASSERT_TRUE(id) << id.error();
    // The answer is the id that project_id derives from the folder's text, and the same id names
    // the registry file read below. The expected JSON there is put together without escaping,
    // which holds for a path without quotes or backslashes.
    EXPECT_EQ(*id, json(project_id(folder.string())));
    EXPECT_TRUE(fs::is_directory(metadata(folder) / "objects"));
    EXPECT_TRUE(fs::is_regular_file(metadata(folder) / "KARVOINDEX")) << "the migration writes an empty index";
    EXPECT_EQ(read_file(home_.projects() / id->get<std::string>()),
              "{\"location\":\"" + folder.string() + "\",\"name\":\"House\",\"description\":\"\"}");
    // A folder that never had the older layout has no legacy head to migrate.
    EXPECT_THAT(command_records(),
                ElementsAre("ERROR tembrivol::commands::vcs: migrate error: Io(Os { code: 2, kind: NotFound, message: "
                            "\"No such file or directory\" })\n" +
                            span_line("initialize_repository", folder)));
    // The library's own records of the command carry its span as well.
    ASSERT_GT(records().size(), command_records().size());
    // The comparison of the two counts above guards this loop: it proves that there are records
    // from outside this layer, so the loop really checks the library's records and not just the
    // one already compared.
    for (const std::string& record : records()) {
        EXPECT_THAT(record, testing::EndsWith(span_line("initialize_repository", folder)));
    }
}

TEST_F(RepositoryCommands, InitializingALinkedFolderAgainIsRefusedButTheRepositoryStays) {
    const fs::path folder = initialized("house");
    // The index is removed so that its return shows the work done before the refusal. Had it been
    // left in place, the check below would pass even if the command stopped at once.
    fs::remove(metadata(folder) / "KARVOINDEX");
    EXPECT_EQ(bodies_.initialize_repository(folder.string(), std::nullopt), fail_text("该文件夹已关联，无需重复关联"));
    EXPECT_TRUE(fs::exists(metadata(folder) / "KARVOINDEX")) << "opened and migrated all the same";
    // The same folder written another way is another project.
    auto other = bodies_.initialize_repository(folder.string() + "/", std::nullopt);
    // The trailing slash changes the text the id is derived from, so the registry does not find
    // the first link and accepts the folder a second time.
    ASSERT_TRUE(other) << other.error();
    EXPECT_NE(*other, json(project_id(folder.string())));
}

TEST_F(RepositoryCommands, OpeningFailuresAreAnsweredAndNeverLogged) {
    const fs::path plain = project("plain");
    using Command = std::function<TextResult<json>(const std::string&)>;
    // A table, because each of these commands has to open the repository first and must fail in
    // the same way. The ids and colours are placeholders that are not reached: "x" is no valid
    // hash, yet the answer is about the project. A new command that opens a repository belongs in
    // this list.
    const std::vector<std::pair<std::string, Command>> commands = {
        {"open_repository", [this](const std::string& d) { return bodies_.open_repository(d); }},
        {"need_commit", [this](const std::string& d) { return bodies_.need_commit(d); }},
        {"commit", [this](const std::string& d) { return bodies_.commit(d, "m", "a"); }},
        {"delete_commit", [this](const std::string& d) { return bodies_.delete_commit(d, "x"); }},
        {"edit_commit", [this](const std::string& d) { return bodies_.edit_commit(d, "x", "m"); }},
        {"switch_commit", [this](const std::string& d) { return bodies_.switch_commit(d, "x"); }},
        {"diff_commits", [this](const std::string& d) { return bodies_.diff_commits(d, "x", "y"); }},
        {"get_commits", [this](const std::string& d) { return bodies_.get_commits(d); }},
        {"get_active_commit", [this](const std::string& d) { return bodies_.get_active_commit(d); }},
        {"get_lock_status", [this](const std::string& d) { return bodies_.get_lock_status(d); }},
        {"get_commit_mark", [this](const std::string& d) { return bodies_.get_commit_mark(d, "x"); }},
        {"set_commit_mark", [this](const std::string& d) { return bodies_.set_commit_mark(d, "x", "red"); }},
        {"unset_commit_mark", [this](const std::string& d) { return bodies_.unset_commit_mark(d, "x"); }},
        {"cleanup_lock_files", [this](const std::string& d) { return bodies_.cleanup_lock_files(d); }},
        {"update_ignore", [this](const std::string& d) { return bodies_.update_ignore({d}, {".psd"}); }},
    };
    // At the most detailed level a record from any layer would show up, which gives the empty list
    // below its meaning; at the error level, silence would prove less. For the same reason the
    // check uses records() and not command_records().
    log_filter("trace");
    for (const auto& [name, run] : commands) {
        EXPECT_EQ(run(plain.string()), fail_text("project not found")) << name;
    }
    EXPECT_FALSE(fs::exists(metadata(plain))) << "nothing is created";
    EXPECT_THAT(records(), testing::IsEmpty());

    // A configuration file that is not TOML fails every opening with its own text.
    const fs::path folder = initialized("house");
    // Written after the project is made, since initializing opens the repository too and would
    // meet the same broken file. This step comes last because the file stays in the home.
    write_file(home_.home() / ".config/karvo/config.toml", "log_dir = [");
    EXPECT_EQ(bodies_.get_commits(folder.string()), fail_text("invalid config file"));
}

TEST_F(RepositoryCommands, OpenRepositoryAnswersNullForARepository) {
    const fs::path folder = initialized("house");
    // Success without a value is a JSON null, which differs from a failed result; the interface
    // gets no data about the repository from this call.
    EXPECT_EQ(bodies_.open_repository(folder.string()), json(nullptr));
}

TEST_F(RepositoryCommands, LockStatusAndCleanup) {
    const fs::path folder = initialized("house");
    EXPECT_EQ(bodies_.get_lock_status(folder.string()), json(false));
    // Each lock is written alone and cleaned up before the next, so both names are shown to count
    // for the status and for the cleanup. With both present at once, one of them could be
    // overlooked unnoticed.
    for (const char* lock : {"COMMIT.lock", "SWITCH.lock"}) {
        write_file(metadata(folder) / lock, "");
        EXPECT_EQ(bodies_.get_lock_status(folder.string()), json(true)) << lock;
        EXPECT_EQ(bodies_.cleanup_lock_files(folder.string()), json(nullptr));
        EXPECT_FALSE(fs::exists(metadata(folder) / lock));
        EXPECT_EQ(bodies_.get_lock_status(folder.string()), json(false));
    }
    // The lock is made by hand, as a running or killed commit would leave it. The answer names the
    // full path, so the user can tell which lock is in the way.
    write_file(metadata(folder) / "COMMIT.lock", "");
    EXPECT_EQ(bodies_.commit(folder.string(), "m", "a"),
              fail_text("lock file already exists " + (metadata(folder) / "COMMIT.lock").string()));

    // A switch while another runs (or one was killed) answers so, like a commit.
    fs::remove(metadata(folder) / "COMMIT.lock");
    write_file(folder / "a.txt", "a");
    // This commit has to succeed to give a real id for the switch, which is why the commit lock is
    // removed first and the switch lock is written afterwards.
    const std::string id = commit_now(folder, "first");
    write_file(metadata(folder) / "SWITCH.lock", "");
    EXPECT_EQ(bodies_.switch_commit(folder.string(), id),
              fail_text("lock file already exists " + (metadata(folder) / "SWITCH.lock").string()));
}

TEST_F(RepositoryCommands, MarksAreSetReadAndRemoved) {
    const fs::path folder = initialized("house");
    // Sixty-four hexadecimal digits have the form of a commit id, and the form is what the mark
    // commands check here. Setting a mark on an id that already has one replaces it, as the change
    // from green to red shows.
    const std::string id(64, 'c');  // the commit need not exist
    EXPECT_EQ(bodies_.get_commit_mark(folder.string(), id), json(nullptr));
    EXPECT_EQ(bodies_.set_commit_mark(folder.string(), id, "green"), json(nullptr));
    EXPECT_EQ(bodies_.get_commit_mark(folder.string(), id), json::parse(R"({"color":"#00ff00","name":"green"})"));
    EXPECT_EQ(bodies_.set_commit_mark(folder.string(), id, "red"), json(nullptr));
    EXPECT_EQ(bodies_.get_commit_mark(folder.string(), id), json::parse(R"({"color":"#ff0000","name":"red"})"));
    EXPECT_EQ(bodies_.unset_commit_mark(folder.string(), id), json(nullptr));
    EXPECT_EQ(bodies_.get_commit_mark(folder.string(), id), json(nullptr));
    EXPECT_EQ(bodies_.unset_commit_mark(folder.string(), id), json(nullptr)) << "no mark is no failure";

    // Text that is not a hash is refused with the text itself in the answer. The check of the
    // marks folder makes sure that nothing was written there before the refusal.
    EXPECT_EQ(bodies_.set_commit_mark(folder.string(), "../escape", "red"), fail_text("invalid hash string ../escape"));
    EXPECT_FALSE(fs::exists(metadata(folder) / "marks/escape"));
}

TEST_F(RepositoryCommands, CommitListAndActiveCommit) {
    const fs::path folder = initialized("house");
    const std::string first = commit_now(folder, "first");
    EXPECT_THAT(first, MatchesRegex("[0-9a-f]{64}"));
    write_file(folder / "plan.txt", "second plan");
    // The file changed just above, without which this commit would be answered with "workdir is
    // clean".
    const std::string second = commit_now(folder, "second");

    auto listed = bodies_.get_commits(folder.string());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    // The newest commit comes first. Its parents are an array of ids, empty for the first commit,
    // and the stored message gains a line break at its end: "second" is listed as "second\n".
    EXPECT_EQ((*listed)[0]["hash"], second);
    EXPECT_EQ((*listed)[0]["parents"], json::array({first}));
    EXPECT_EQ((*listed)[0]["message"], "second\n");
    EXPECT_EQ((*listed)[0]["author"], "tester");
    // MatchesRegex compares the whole string, so the time must be in UTC with a closing Z and no
    // offset; the milliseconds may be absent.
    EXPECT_THAT((*listed)[0]["time"].get<std::string>(),
                MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3})?Z"));
    EXPECT_EQ((*listed)[1]["hash"], first);
    EXPECT_EQ((*listed)[1]["parents"], json::array());
    EXPECT_EQ(bodies_.get_active_commit(folder.string()), json(second));
}

TEST_F(RepositoryCommands, NeedCommitAnswersTheFlagAndTheShownPaths) {
    const fs::path folder = initialized("house");
    commit_now(folder, "first");
    // The answer is a pair: whether there is something to commit, and an object from full path to
    // kind of change. A clean folder gives false and an empty object, not null.
    EXPECT_EQ(bodies_.need_commit(folder.string()), json::array({false, json::object()}));
    write_file(folder / "plan.txt", "second plan");
    auto answer = bodies_.need_commit(folder.string());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)[0], true);
    EXPECT_EQ((*answer)[1][(folder / "plan.txt").string()], "Modified");
    // A damaged index is only a lost cache: the same answer, from the files' contents.
    write_file(folder / ".karvo/KARVOINDEX", "{");
    EXPECT_EQ(bodies_.need_commit(folder.string()), *answer);
}

TEST_F(RepositoryCommands, CommitLogsItsStartAndResultAndRefreshesTheModifiedFlag) {
    const fs::path folder = initialized("house");
    const fs::path flag = metadata(folder) / "MODIFIED_FLAG";
    // With one record here, the first commit adds its start and result at positions 1 and 2. The
    // refused commit then adds its start, error and result at 3, 4 and 5, which makes the total
    // before + 5.
    const std::size_t before = command_records().size();  // the initialisation's own
    log_filter("debug");
    const std::string id = commit_now(folder, "first");
    EXPECT_TRUE(fs::exists(flag));
    std::vector<std::string> ours = command_records();
    ASSERT_EQ(ours.size(), before + 2);
    // The source line number is left open with [0-9]+, so that edits to the header do not break
    // the test. The folder path becomes part of the pattern, so it must not hold characters with a
    // special meaning that would change the match.
    EXPECT_THAT(ours[before], MatchesRegex(" INFO tembrivol::commands::vcs: start commit : " + folder.string() +
                                           "\n    at desktop/src/commands/vcs/repository_command.hpp:[0-9]+\n" +
                                           span_line("commit", folder)));
    EXPECT_THAT(ours[before + 1], HasSubstr("DEBUG tembrivol::commands::vcs: commit result: " + folder.string() +
                                            "Ok(\"" + id + "\")\n"));
    EXPECT_THAT(ours[before + 1], testing::EndsWith(span_line("commit", folder)));

    // Nothing changed: the failure is logged twice and the flag keeps its time.
    test::set_mtime(flag, 1000);
    // The flag was just set back to second 1000, long past, so a rewrite would be visible as a
    // present-day time. Comparing with the time of the first commit could miss a rewrite within
    // the same second.
    EXPECT_EQ(bodies_.commit(folder.string(), "again", "tester"), fail_text("workdir is clean"));
    EXPECT_EQ(test::mtime_of(flag).tv_sec, 1000);
    ours = command_records();
    ASSERT_EQ(ours.size(), before + 5);
    EXPECT_THAT(ours[before + 3], HasSubstr("ERROR tembrivol::commands::vcs: commit error: WorkdirIsClean\n"));
    EXPECT_THAT(ours[before + 4], HasSubstr("DEBUG tembrivol::commands::vcs: commit result: " + folder.string() +
                                            "Err(WorkdirIsClean)\n"));
}

TEST_F(RepositoryCommands, RewordSwitchCompareAndDelete) {
    const fs::path folder = initialized("house");
    const fs::path flag = metadata(folder) / "MODIFIED_FLAG";
    const std::string first = commit_now(folder, "first");
    write_file(folder / "plan.txt", "second plan");
    const std::string second = commit_now(folder, "second");

    // Compare: the newer side first.
    auto diffs = bodies_.diff_commits(folder.string(), second, first);
    ASSERT_TRUE(diffs) << diffs.error();
    const json& plan = (*diffs)[(folder / "plan.txt").string()];
    // Indexing the answer with a path it lacks adds a null, whose size is 0. This ASSERT then ends
    // the test before the entries of a missing array are read. The three entries are the kind of
    // change, the side of the first id and the side of the second.
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0], "Modified");
    EXPECT_EQ(plan[1]["is_dir"], false);
    // The size given for a side must equal that of the stored object it points to, and the two
    // sides must point to different objects because the text of the file changed.
    EXPECT_EQ(plan[1]["size"], fs::file_size(plan[1]["object_path"].get<std::string>()));
    EXPECT_NE(plan[1]["object_path"], plan[2]["object_path"]);
    EXPECT_EQ((*diffs)[(folder / "notes/todo.txt").string()][0], "Unchanged");
    EXPECT_EQ(bodies_.diff_commits(folder.string(), second, std::string(64, '0')),
              fail_text("commit not found " + std::string(64, '0')));

    // Switch back to the first commit.
    EXPECT_EQ(bodies_.switch_commit(folder.string(), first), json(nullptr));
    // The switch rewrites the files in the folder as well as the active commit, so both are
    // checked.
    EXPECT_EQ(read_file(folder / "plan.txt"), "first plan");
    EXPECT_EQ(bodies_.get_active_commit(folder.string()), json(first));

    // Reword and delete change history and refresh the project's flag.
    test::set_mtime(flag, 1000);
    // The reworded commit is not the active one, since the folder was switched back to the first.
    // The old time set on the flag makes the refresh visible.
    EXPECT_EQ(bodies_.edit_commit(folder.string(), second, "second, reworded"), json(nullptr));
    EXPECT_GT(test::mtime_of(flag).tv_sec, 1000);
    auto listed = bodies_.get_commits(folder.string());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0]["message"], "second, reworded\n");
    // edit_commit answers null, so the id to use from here on is read from the list. The deletion
    // below goes by this id and not by the one held in second.
    const std::string reworded = (*listed)[0]["hash"];

    test::set_mtime(flag, 1000);
    EXPECT_EQ(bodies_.delete_commit(folder.string(), reworded), json(nullptr));
    EXPECT_GT(test::mtime_of(flag).tv_sec, 1000);
    listed = bodies_.get_commits(folder.string());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]["hash"], first);

    // A failed rewrite leaves the flag alone.
    test::set_mtime(flag, 1000);
    // The id has a valid form but belongs to no commit, so the failure comes from the lookup and
    // not from the check of the form.
    EXPECT_EQ(bodies_.edit_commit(folder.string(), std::string(64, 'f'), "x"),
              fail_text("commit not found " + std::string(64, 'f')));
    EXPECT_EQ(test::mtime_of(flag).tv_sec, 1000);
}

TEST_F(RepositoryCommands, AtTheDefaultFilterAFailedSwitchWritesOnlyItsErrorRecord) {
    const fs::path folder = initialized("house");
    const std::string first = commit_now(folder, "first");
    const std::size_t before = command_records().size();

    // The target is already the active commit, which still counts as a success. The count is
    // compared at the error level, where the start and result records of a command are filtered
    // out.
    EXPECT_EQ(bodies_.switch_commit(folder.string(), first), json(nullptr));
    EXPECT_EQ(command_records().size(), before) << "a success writes none of this layer's records";

    const std::string missing(64, 'e');
    EXPECT_EQ(bodies_.switch_commit(folder.string(), missing), fail_text("commit not found " + missing));
    const std::vector<std::string> ours = command_records();
    ASSERT_EQ(ours.size(), before + 1);
    // The whole record is compared, so this also shows that no source position and no span line
    // follow the message at the error level, unlike at info and debug.
    EXPECT_EQ(ours.back(), "ERROR tembrivol::commands::vcs: switch_commit error: CommitNotFound(\"" + missing + "\")");
}

TEST_F(RepositoryCommands, AFreshRepositoryHasNoHistory) {
    const fs::path folder = initialized("house");
    // An empty history is a success with an empty list, while asking for the active commit is a
    // failure. Callers have to treat the two answers differently.
    EXPECT_EQ(bodies_.get_commits(folder.string()), json::array());
    EXPECT_EQ(bodies_.get_active_commit(folder.string()), fail_text("head not found"));
    // The JSON library reads a braced list of pairs that start with a string as an object, so the
    // inner braces are the map from path to "Added". Their order does not matter.
    EXPECT_EQ(
        bodies_.need_commit(folder.string()),
        json::array(
            {true, {{(folder / "notes/todo.txt").string(), "Added"}, {(folder / "plan.txt").string(), "Added"}}}));
}

TEST_F(RepositoryCommands, FailedOperationsAnswerTheDisplayTextAndLogTheDiagnosticForm) {
    const fs::path folder = initialized("house");
    const std::string first = commit_now(folder, "first");
    const std::string dir = folder.string();
    const std::string missing(64, 'd');
    struct Case {
        // Runs just before the command and changes the shared repository. The damage is not
        // undone, so the order of the cases matters: the unreadable reference, for example, is
        // tested while the broken one is still there, and its error is the one answered.
        std::function<void()> damage;
        std::function<TextResult<json>()> run;
        std::string text;
        std::string record;  // this layer's ERROR record, after the level and target
    };
    // An empty record text stands for a command that must log nothing, which here is the failure
    // to open. The other cases expect exactly one new record.
    const Case cases[] = {
        {[this] {}, [&] { return bodies_.get_active_commit(dir + "/elsewhere"); }, "project not found", ""},
        {[this] {}, [&] { return bodies_.delete_commit(dir, missing); }, "commit not found " + missing,
         "delete_commit error: CommitNotFound(\"" + missing + "\")"},
        {[this] {}, [&] { return bodies_.edit_commit(dir, missing, "m"); }, "commit not found " + missing,
         "edit_commit error: CommitNotFound(\"" + missing + "\")"},
        {[this] {}, [&] { return bodies_.diff_commits(dir, first, missing); }, "commit not found " + missing,
         "diff_commits error: CommitNotFound(\"" + missing + "\")"},
        {[&] { write_file(metadata(folder) / "refs/heads/broken", missing); }, [&] { return bodies_.get_commits(dir); },
         "commit not found " + missing, "get_commits error: CommitNotFound(\"" + missing + "\")"},
        // A reference that cannot be read would hide its line: the list refuses rather than lie.
        {[&] { write_file(metadata(folder) / "refs/heads/garbled", "\xFF\xFE"); },
         [&] { return bodies_.get_commits(dir); }, "failed to parse reference",
         "get_commits error: FailedToParseReference"},
        {[&] {
             // With both files gone the answer is the same text that a fresh repository gives,
             // although commits exist.
             fs::remove(metadata(folder) / "KARVOACTCMT");
             fs::remove(metadata(folder) / "KARVOHEAD");
         },
         [&] { return bodies_.get_active_commit(dir); }, "head not found", "get_active_commit error: HeadNotFound"},
        // A head file that cannot be written says why.
        {[&] {
             // Relies on the case before, which removed the KARVOHEAD file: a folder cannot be
             // created where a file of that name stands. Moving this case up would make the setup
             // itself throw.
             fs::create_directories(metadata(folder) / "KARVOHEAD" / "inside");
             // The new file gives the commit something to record, so that it goes on to the
             // writing of the head and does not end as a clean folder.
             write_file(folder / "later.txt", "later");
         },
         [&] { return bodies_.commit(dir, "later", "tester"); }, "failed to set head: Is a directory (os error 21)",
         "commit error: FailedToSetHead(Os { code: 21, kind: IsADirectory, message: \"Is a directory\" })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Counted anew for each case, because the records of the earlier ones stay in the log.
        const std::size_t before = command_records().size();
        c.damage();
        EXPECT_EQ(c.run(), fail_text(c.text));
        const std::vector<std::string> ours = command_records();
        if (c.record.empty()) {
            EXPECT_EQ(ours.size(), before);
        } else {
            // ASSERT leaves the whole test, so a wrong count here also skips the cases that
            // follow; back() must not be called on an empty list.
            ASSERT_EQ(ours.size(), before + 1);
            EXPECT_EQ(ours.back(), "ERROR tembrivol::commands::vcs: " + c.record);
        }
    }
}

TEST_F(RepositoryCommands, UpdateIgnoreWritesEachFolderInTurn) {
    const fs::path a = initialized("a");
    const fs::path b = initialized("b");
    const std::string defaults(karvo::kDefaultIgnoreRules);
    const auto rules_of = [&](const fs::path& folder) { return read_file(metadata(folder) / "KARVOIGNORE"); };

    // Each type becomes a rule with a star in front, one per line after the defaults. Of the four
    // types given, " " and "" are dropped, which leaves "*.psd\n*.dwg".
    EXPECT_EQ(bodies_.update_ignore({a.string(), b.string()}, {".psd", " ", "", ".dwg"}), json(nullptr));
    EXPECT_EQ(rules_of(a), defaults + "\n*.psd\n*.dwg") << "blank types would ignore every file";
    EXPECT_EQ(rules_of(b), defaults + "\n*.psd\n*.dwg");

    // The file is written anew from the defaults each time and not added to: an empty list of
    // types removes the earlier rules and leaves the defaults with their line break. An empty list
    // of folders is a success that writes nothing.
    EXPECT_EQ(bodies_.update_ignore({a.string()}, {}), json(nullptr));
    EXPECT_EQ(rules_of(a), defaults + "\n");
    EXPECT_EQ(bodies_.update_ignore({}, {".x"}), json(nullptr));

    // A type with a line break would add a rule of its own choosing: nothing is written.
    EXPECT_EQ(bodies_.update_ignore({a.string(), b.string()}, {".psd", ".a\n*"}),
              fail_text("file type contains a line break: \".a\\n*\""));
    EXPECT_EQ(bodies_.update_ignore({a.string()}, {".a\r"}), fail_text("file type contains a line break: \".a\\r\""));
    // The check of the types comes before the writing, so even the valid ".psd" next to the bad
    // type has not reached the first folder.
    EXPECT_EQ(rules_of(a), defaults + "\n");

    // A folder without a repository fails on its own: the folders after it still get their rules,
    // and the answer has one line per folder that failed.
    const fs::path plain = project("plain");
    EXPECT_EQ(bodies_.update_ignore({a.string(), plain.string(), b.string()}, {".tmp"}),
              fail_text("project not found"));
    EXPECT_EQ(rules_of(a), defaults + "\n*.tmp");
    EXPECT_EQ(rules_of(b), defaults + "\n*.tmp");
    // The same folder given twice is tried twice and gives two lines, so the lines in the answer
    // follow the folders as passed. The last folder still gets its rules after both failures.
    EXPECT_EQ(bodies_.update_ignore({plain.string(), a.string(), plain.string(), b.string()}, {".bak"}),
              fail_text("project not found\nproject not found"));
    EXPECT_EQ(rules_of(b), defaults + "\n*.bak");
}

}  // namespace
}  // namespace tembrivol::commands
