/*
 * Runs commands by name through the real dispatcher and command bodies and compares their complete
 * JSON answers, then looks at the files they left behind. The fixture supplies a temporary home, a
 * headless shell and an executor that the test drives itself, so each call is finished before its
 * answer is read. The first test walks one project from creation to deletion, where later calls
 * build on earlier ones. The second sends unusable folder texts to the commands and compares a
 * snapshot of the current folder to show that nothing there changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/env.hpp"
#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/app_command_bodies.hpp"
#include "commands/dispatcher.hpp"
#include "commands/headless_shell.hpp"
#include "commands/vcs/projects/project_writer.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "karvo/ignore.hpp"
#include "support/app_home.hpp"
#include "support/command_fakes.hpp"
#include "support/folder_state.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::write_file;
using nlohmann::json;

// The real bodies and the headless shell behind the dispatcher, in a temporary home and data
// folder: each command name reaches its own work with its own arguments.
class AppCommandBodiesTest : public testing::Test {
protected:
    AppCommandBodiesTest() {
        // A value inherited from the environment of the test run must not reach the bodies.
        home_.vars().unset("CONFIG_DIR");
        home_.vars().unset("LOG_DIR");  // remembered, so that what set_log_dir sets is put back
        // The filter starts at "error", so the "warn" that get_log_level answers later shows that
        // set_log_level took effect.
        home_.vars().set(karvo::log::kFilterVariable, "error");
    }

    // The answer of one call: {"ok": value} or {"err": text}.
    json answer_of(const std::string& name, const json& arguments) {
        // Answers of the previous call are dropped first, so the count below belongs to this call
        // alone.
        answers_.clear();
        dispatcher_.dispatch_command({name, arguments, "main"}, answers_.responder());
        // Work handed to the executor runs here, before the answers are read.
        executor_.run_all();
        const auto all = answers_.answers();
        // A command has to answer exactly once. Otherwise the result is a string such as "answered
        // 0 times", which matches neither shape, so the comparison fails and shows the count.
        if (all.size() != 1) return json("answered " + std::to_string(all.size()) + " times");
        return all.front().ok ? json{{"ok", all.front().value}} : json{{"err", all.front().value}};
    }

    // Members are built in this order and destroyed in reverse: the temporary home exists before
    // the others and outlasts them, and dispatcher_ stays last because it is built from bodies_,
    // shell_ and executor_.
    tembrivol::test::AppHome home_;
    AppCommandBodies bodies_;
    HeadlessShell shell_;
    test::ManualExecutor executor_;
    test::AnswerLog answers_;
    CommandDispatcher dispatcher_{bodies_, shell_, executor_};
};

// ok and err build the same shapes as answer_of, so a whole answer can be compared with ==.
// nlohmann::json reads a list of pairs that start with a string as an object.
json ok(const json& value) { return json{{"ok", value}}; }
json err(const std::string& text) { return json{{"err", text}}; }

TEST_F(AppCommandBodiesTest, EveryCommandReachesItsWork) {
    const fs::path house = home_.root() / "house";
    write_file(house / "plan.txt", "plan");
    const std::string dir = house.string();
    // The id is worked out from the folder text before the project exists, and
    // initialize_repository must answer the same one.
    const std::string id = project_id(dir);
    // No commit is made in this test, so this hash names none: switching, deleting, editing and
    // diffing answer "commit not found", while a mark can still be set, read and removed for it.
    const std::string hash(64, 'a');
    write_file(home_.root() / "export/from/log.txt", "line");
    const fs::path logs = home_.home() / ".karvo/logs";

    struct Call {
        std::string name;
        json arguments;
        json expected;
    };
    const auto run = [&](const std::vector<Call>& calls) {
        for (const auto& call : calls) {
            json answer = answer_of(call.name, call.arguments);
            // The time of the last change differs from run to run, so it is blanked before the
            // comparison. An error answer is left alone, since writing to "ok" would add that key
            // to it.
            if (call.name == "get_project" && answer.contains("ok")) answer["ok"]["last_modified"] = nullptr;
            EXPECT_EQ(answer, call.expected) << call.name << " " << call.arguments;
        }
    };
    // The order matters: initialize_repository creates the project that the rest use, the mark is
    // read once while set and once after its removal, and get_project runs before rename_project
    // and so still sees "House".
    run({
        {"initialize_repository", {{"directory", dir}, {"name", "House"}}, ok(id)},
        {"open_repository", {{"directory", dir}}, ok(nullptr)},
        {"get_lock_status", {{"directory", dir}}, ok(false)},
        {"get_commits", {{"directory", dir}}, ok(json::array())},
        {"need_commit", {{"directory", dir}}, ok(json::array({true, {{dir + "/plan.txt", "Added"}}}))},
        {"set_commit_mark", {{"directory", dir}, {"commitHash", hash}, {"mark", "red"}}, ok(nullptr)},
        {"get_commit_mark", {{"directory", dir}, {"commitHash", hash}}, ok({{"color", "#ff0000"}, {"name", "red"}})},
        {"unset_commit_mark", {{"directory", dir}, {"commitHash", hash}}, ok(nullptr)},
        {"get_commit_mark", {{"directory", dir}, {"commitHash", hash}}, ok(nullptr)},
        {"update_ignore", {{"directories", {dir}}, {"fileTypes", {".psd"}}}, ok(nullptr)},
        {"cleanup_lock_files", {{"directory", dir}}, ok(nullptr)},
        {"switch_commit", {{"directory", dir}, {"commitHash", hash}}, err("commit not found " + hash)},
        {"delete_commit", {{"directory", dir}, {"commitHash", hash}}, err("commit not found " + hash)},
        {"edit_commit",
         {{"directory", dir}, {"commitHash", hash}, {"newMessage", "m"}},
         err("commit not found " + hash)},
        {"diff_commits",
         {{"directory", dir}, {"sourceCommit", hash}, {"targetCommit", hash}},
         err("commit not found " + hash)},
        {"get_project",
         {{"id", id}},
         ok({{"description", ""},
             {"id", id},
             {"last_modified", json(nullptr)},
             {"location", dir},
             {"location_existing", true},
             {"name", "House"}})},
        {"rename_project", {{"id", id}, {"name", "Home"}}, ok(id)},
        {"get_project_covers_folder", json::object(), ok((home_.app_dir() / "projects_covers").string())},
        {"set_log_level", {{"level", "warn"}}, ok(nullptr)},
        {"get_log_level", json::object(), ok("warn")},
        {"set_log_dir", {{"dir", "/somewhere"}}, ok(nullptr)},
        {"get_log_dir", json::object(), ok(logs.string())},
        {"cleanup_log_files", {{"days", 0}}, ok(nullptr)},
        {"copy_dir",
         {{"sourcePath", (home_.root() / "export/from").string()},
          {"targetPath", (home_.root() / "export/to").string()}},
         ok(nullptr)},
        {"open", {{"path", (house / "plan.txt").string()}}, err("IO error")},  // files are never opened
        {"example_command", json::object(), ok(nullptr)},
        {"switch_to_main_mode", {{"projectId", id}}, err("no window system")},
        {"switch_to_mini_mode", {{"expanded", true}}, err("no window system")},
        {"get_active_folder", json::object(), ok("")},
        {"open_devtool", json::object(), ok(nullptr)},
    });
    // The file type ".psd" becomes the pattern "*.psd", added on a line of its own after the
    // default rules.
    EXPECT_EQ(read_file(house / ".karvo/KARVOIGNORE"), std::string(karvo::kDefaultIgnoreRules) + "\n*.psd");
    // The new log folder shows up in the variable, while get_log_dir above still answers the
    // folder under the home.
    EXPECT_EQ(karvo::env::get("LOG_DIR"), "/somewhere");
    EXPECT_EQ(read_file(home_.root() / "export/to/log.txt"), "line");

    // Deletion has its own batch because the checks above still need the project's files.
    run({
        {"delete_project", {{"id", id}}, ok(nullptr)},
        {"get_projects", json::object(), ok(json::array())},
    });
    EXPECT_FALSE(fs::exists(house / ".karvo")) << "the project's history went with it";
    // Deleting a project removes its history, not the user's own files.
    EXPECT_TRUE(fs::exists(house / "plan.txt"));
}

// Folder texts that name no single folder: empty, relative (resolved against whatever folder the
// process runs in) and cut short by a NUL inside the system calls.
TEST_F(AppCommandBodiesTest, FolderTextsThatNameNoSingleFolderAreRefusedAndTouchNothingOutside) {
    // The process runs in another project's folder, whose history must survive every call.
    const fs::path victim = home_.root() / "victim";
    // Both the current folder and "inner" hold a ".karvo", so a relative text that slipped through
    // would find a real history to damage.
    write_file(victim / ".karvo/objects/ab/cdef", "another project's history");
    write_file(victim / "inner/.karvo/KARVOHEAD", "leaf-1");
    write_file(victim / "plan.txt", "user data");
    const karvo::test::ScopedCurrentDir in_victim(victim);
    // The snapshot is taken once all files are in place and before the first call, so any
    // difference at the end comes from a command.
    const auto before = karvo::test::snapshot(victim);

    // The explicit length 3 keeps the NUL, at which a plain C string would end. A system call
    // would read the result only up to that NUL and so see the existing folder `victim`.
    const std::string nul_cut = victim.string() + std::string("\0/x", 3);
    const std::vector<std::string> bad_texts = {"", "inner", "./", nul_cut};
    const std::string hash(64, 'a');
    // Every command that takes a folder, with valid values for its other arguments.
    const std::vector<std::pair<std::string, json>> commands = {
        {"initialize_repository", {{"name", "N"}}},
        {"open_repository", json::object()},
        {"need_commit", json::object()},
        {"commit", {{"message", "m"}, {"author", "a"}}},
        {"delete_commit", {{"commitHash", hash}}},
        {"edit_commit", {{"commitHash", hash}, {"newMessage", "m"}}},
        {"switch_commit", {{"commitHash", hash}}},
        {"diff_commits", {{"sourceCommit", hash}, {"targetCommit", hash}}},
        {"get_commits", json::object()},
        {"get_active_commit", json::object()},
        {"get_lock_status", json::object()},
        {"get_commit_mark", {{"commitHash", hash}}},
        {"set_commit_mark", {{"commitHash", hash}, {"mark", "red"}}},
        {"unset_commit_mark", {{"commitHash", hash}}},
        {"cleanup_lock_files", json::object()},
    };
    // The full message is compared, so a refusal must name the right argument and command and
    // quote the text it was given.
    const auto refusal = [](const std::string& key, const std::string& command, const std::string& text) {
        return err("invalid args `" + key + "` for command `" + command + "`: invalid value: string " +
                   karvo::text::quoted(text) + ", expected an absolute folder path without NUL");
    };
    // This folder is never created here, so its existence at the end would mean that a refused
    // call had begun its work.
    const std::string good = (home_.root() / "good").string();
    for (const std::string& bad : bad_texts) {
        // Adds the current text to each failure message, quoted so that an empty one or one with a
        // NUL stays readable.
        SCOPED_TRACE(karvo::text::quoted(bad));
        for (const auto& [command, others] : commands) {
            json arguments = others;
            arguments["directory"] = bad;
            EXPECT_EQ(answer_of(command, arguments), refusal("directory", command, bad)) << command;
        }
        // Lists are refused as a whole, even when a good folder comes first.
        EXPECT_EQ(answer_of("update_ignore", {{"directories", {good, bad}}, {"fileTypes", {".psd"}}}),
                  refusal("directories", "update_ignore", bad));
        EXPECT_EQ(answer_of("copy_dir", {{"sourcePath", bad}, {"targetPath", good}}),
                  refusal("sourcePath", "copy_dir", bad));
        // The source is a real folder here, so the refusal can only be about the target.
        EXPECT_EQ(answer_of("copy_dir", {{"sourcePath", (victim / "inner").string()}, {"targetPath", bad}}),
                  refusal("targetPath", "copy_dir", bad));

        // A record written before folder texts were checked is still listed and can be deleted:
        // the record goes, and no ".karvo" is looked for relative to the current folder.
        const auto id = add_project_origin_file(home_.app_dir(), bad, std::nullopt);
        // The record is written directly, because initialize_repository refuses these texts.
        ASSERT_TRUE(id) << id.error();
        const json listed = answer_of("get_project", {{"id", *id}});
        ASSERT_TRUE(listed.contains("ok")) << listed;
        // "inner" does exist relative to the current folder, so false shows that the text was not
        // resolved against it.
        EXPECT_EQ(listed["ok"]["location_existing"], false);
        EXPECT_EQ(listed["ok"]["last_modified"], nullptr);
        EXPECT_EQ(answer_of("delete_project", {{"id", *id}}), ok(nullptr));
        // The record is stored under the project's id, and deleting the project has to remove it
        // even though its location is unusable.
        EXPECT_FALSE(fs::exists(home_.projects() / *id));
    }
    // Covers all the bad texts and commands at once: the histories and plan.txt must be exactly as
    // before.
    EXPECT_EQ(karvo::test::snapshot(victim), before);
    // update_ignore got this folder first in its list and copy_dir got it as a target, yet neither
    // may have created it.
    EXPECT_FALSE(fs::exists(good));
}

}  // namespace
}  // namespace tembrivol::commands
