/*
 * Runs the driver as a process of its own and checks its answers to commands sent by name with
 * JSON arguments. The fixture gives a test a fresh home, data folder and empty configuration, so
 * no state carries over from one test to the next. An answer holds either "ok" or "err"; ok() and
 * err() build the expected form and outcome() drops the id, so that the two can be compared whole.
 * The long test is a single chain in which later steps use the commit ids and files left by
 * earlier ones, so its order matters. The other two cover short calls, malformed lines and
 * quitting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "commands/app_identity.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "support/driver_client.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::write_file;
using nlohmann::json;
using testing::MatchesRegex;

// The answer line of a successful call.
json ok(const json& value) { return json{{"ok", value}}; }
json err(const std::string& text) { return json{{"err", text}}; }
// The answer without its id, which the client has matched already.
json outcome(json answer) {
    // Erasing by key throws on a JSON value that is not an object, so such an answer passes
    // through unchanged and shows up in the failed comparison instead.
    if (answer.is_object()) answer.erase("id");
    return answer;
}

// A driver process in a temporary home, data folder and configuration, as a fresh user has them.
class DriverEndToEnd : public testing::Test {
protected:
    // HOME, the data folder and the configuration file all lie under root_, which keeps the driver
    // away from the real user's files. NO_COLOR and the "error" filter hold its log output down.
    std::map<std::string, std::string> environment(const std::string& log_filter = "error") const {
        return {{"HOME", (root_ / "home").string()},
                {"XDG_DATA_HOME", (root_ / "data").string()},
                {"CONFIG_DIR", (root_ / "config/karvo.toml").string()},
                {"KARVO_LOG", log_filter},
                {"NO_COLOR", "1"}};
    }
    // GoogleTest calls this before the test body, so the home folder and the empty configuration
    // file exist by the time a driver is started.
    void SetUp() override {
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "config");
        write_file(root_ / "config/karvo.toml", "");
    }
    // Two files, one of them in a subfolder, let the tests see both a top-level path and a nested
    // one. Nothing is linked here: the folder becomes a project when a test calls
    // initialize_repository.
    fs::path project(const std::string& name) const {
        const fs::path folder = root_ / name;
        write_file(folder / "plan.txt", "first plan");
        write_file(folder / "notes/todo.txt", "buy paint");
        return folder;
    }
    // The hashes of a get_commits answer, newest first.
    static std::vector<std::string> hashes(const json& answer) {
        // An error answer gives an empty list and a commit without a hash gives an empty string,
        // so a bad answer fails the caller's comparison rather than throwing here.
        std::vector<std::string> out;
        if (!answer.contains("ok")) return out;
        for (const json& commit : answer["ok"]) out.push_back(commit.value("hash", ""));
        return out;
    }

    // Each test gets its own fixture object and so its own folder. The client is a local of the
    // test body and is destroyed before this member.
    karvo::test::TempDir root_;
};

TEST_F(DriverEndToEnd, AProjectsWholeLifeThroughTheDriver) {
    const fs::path house = project("house");
    const std::string dir = house.string();
    test::DriverClient driver(environment(), root_.path());
    ASSERT_TRUE(driver.started());

    // Link the folder.
    const json id = driver.call("initialize_repository", {{"directory", dir}, {"name", "House"}});
    // The project id can be computed from the directory alone, so the test expects the driver to
    // answer the same id as project_id() does.
    EXPECT_EQ(outcome(id), ok(commands::project_id(dir)));
    const json projects = driver.call("get_projects", json::object());
    ASSERT_EQ(outcome(projects)["ok"].size(), 1u) << projects;
    EXPECT_EQ(projects["ok"][0]["name"], "House");
    EXPECT_EQ(projects["ok"][0]["location"], dir);
    EXPECT_EQ(projects["ok"][0]["location_existing"], true);
    // Linking the folder has also created the covers folder below the data folder that
    // environment() names.
    EXPECT_TRUE(fs::is_directory(root_ / "data" / kIdentifier / "projects_covers"));

    // First commit.
    // Folders are never shown, only files.
    EXPECT_EQ(outcome(driver.call("need_commit", {{"directory", dir}})),
              ok(json::array({true, {{dir + "/notes/todo.txt", "Added"}, {dir + "/plan.txt", "Added"}}})));
    const json first_answer = driver.call("commit", {{"directory", dir}, {"message", "first"}, {"author", "Ada"}});
    // The next line converts "ok" to a string, so the test must stop here if the commit was
    // refused. The same guard stands before the other answers that are taken apart.
    ASSERT_TRUE(first_answer.contains("ok")) << first_answer;
    const std::string first = first_answer["ok"];
    EXPECT_THAT(first, MatchesRegex("[0-9a-f]{64}"));
    // With all files recorded, the flag is false and the object of changed files is empty. A
    // commit in this state is refused, not recorded as an empty one.
    EXPECT_EQ(outcome(driver.call("need_commit", {{"directory", dir}})), ok(json::array({false, json::object()})));
    EXPECT_EQ(outcome(driver.call("commit", {{"directory", dir}, {"message", "again"}, {"author", "Ada"}})),
              err("workdir is clean"));

    // Second commit.
    write_file(house / "plan.txt", "second plan");
    const json second_answer = driver.call("commit", {{"directory", dir}, {"message", "second"}, {"author", "Bo"}});
    ASSERT_TRUE(second_answer.contains("ok")) << second_answer;
    const std::string second = second_answer["ok"];

    // List.
    const json listed = driver.call("get_commits", {{"directory", dir}});
    // The checks below index into the list, so the order is asserted first: [0] is the second
    // commit and [1] the first.
    ASSERT_EQ(hashes(listed), (std::vector<std::string>{second, first})) << listed;
    // The message was sent as "second" and is listed with a line feed at its end.
    EXPECT_EQ(listed["ok"][0]["message"], "second\n");
    EXPECT_EQ(listed["ok"][0]["author"], "Bo");
    EXPECT_EQ(listed["ok"][0]["parents"], json::array({first}));
    EXPECT_EQ(listed["ok"][1]["message"], "first\n");
    // The first commit has no parent, which is an empty array and not null.
    EXPECT_EQ(listed["ok"][1]["parents"], json::array());
    EXPECT_EQ(listed["ok"][0]["tree"].get<std::string>().size(), 64u);
    EXPECT_EQ(outcome(driver.call("get_active_commit", {{"directory", dir}})), ok(second));
    EXPECT_EQ(outcome(driver.call("get_lock_status", {{"directory", dir}})), ok(false));

    // Mark.
    EXPECT_EQ(outcome(driver.call("get_commit_mark", {{"directory", dir}, {"commitHash", second}})), ok(nullptr));
    EXPECT_EQ(outcome(driver.call("set_commit_mark", {{"directory", dir}, {"commitHash", second}, {"mark", "green"}})),
              ok(nullptr));
    // The mark was set by its name alone; reading it gives the name together with its colour.
    EXPECT_EQ(outcome(driver.call("get_commit_mark", {{"directory", dir}, {"commitHash", second}})),
              ok({{"color", "#00ff00"}, {"name", "green"}}));

    // Reword: a new id, the same place in the list, the mark follows.
    EXPECT_EQ(outcome(driver.call("edit_commit",
                                  {{"directory", dir}, {"commitHash", second}, {"newMessage", "second, reworded"}})),
              ok(nullptr));
    const json reworded_list = driver.call("get_commits", {{"directory", dir}});
    ASSERT_EQ(hashes(reworded_list).size(), 2u) << reworded_list;
    const std::string reworded = reworded_list["ok"][0]["hash"];
    EXPECT_NE(reworded, second);
    EXPECT_EQ(reworded_list["ok"][0]["message"], "second, reworded\n");
    // Rewording changes the id but keeps the commit's time. Both lists are compared at [0], since
    // the reworded commit stays the newest.
    EXPECT_EQ(reworded_list["ok"][0]["time"], listed["ok"][0]["time"]);
    EXPECT_EQ(outcome(driver.call("get_commit_mark", {{"directory", dir}, {"commitHash", reworded}})),
              ok({{"color", "#00ff00"}, {"name", "green"}}));
    // The active commit was the old id, so the reword has to move it to the new one as well.
    EXPECT_EQ(outcome(driver.call("get_active_commit", {{"directory", dir}})), ok(reworded));

    // Switch back to the first commit.
    EXPECT_EQ(outcome(driver.call("switch_commit", {{"directory", dir}, {"commitHash", first}})), ok(nullptr));
    // The file held "second plan" until the switch; getting the old text back shows that the
    // switch writes the working folder and does not just change the active id.
    EXPECT_EQ(read_file(house / "plan.txt"), "first plan");
    EXPECT_EQ(outcome(driver.call("get_active_commit", {{"directory", dir}})), ok(first));

    // Compare: the newer commit first.
    const json diffs =
        driver.call("diff_commits", {{"directory", dir}, {"sourceCommit", reworded}, {"targetCommit", first}});
    ASSERT_TRUE(diffs.contains("ok")) << diffs;
    // Files are keyed by their full path, as in the need_commit answer. The value is an array of
    // three: the kind of change, then one description for each side.
    const json& plan = diffs["ok"][dir + "/plan.txt"];
    ASSERT_EQ(plan.size(), 3u) << diffs;
    EXPECT_EQ(plan[0], "Modified");
    for (const json& side : {plan[1], plan[2]}) {
        EXPECT_EQ(side["is_dir"], false);
        EXPECT_THAT(side["mtime"].get<std::string>(), MatchesRegex("[0-9]{4}-.*Z"));
        // The stored object must be a file on disk whose length equals the size given in the
        // description.
        EXPECT_EQ(side["size"], fs::file_size(side["object_path"].get<std::string>()));
    }
    // The two versions of plan.txt differ in content, so they must be stored as separate objects.
    EXPECT_NE(plan[1]["object_path"], plan[2]["object_path"]);
    // A file that is the same in both commits is still listed, with its own word for it.
    EXPECT_EQ(diffs["ok"][dir + "/notes/todo.txt"][0], "Unchanged");

    // Delete the reworded commit: the first is all that is left.
    EXPECT_EQ(outcome(driver.call("delete_commit", {{"directory", dir}, {"commitHash", reworded}})), ok(nullptr));
    // The deletion is possible here because the switch above made the first commit the active one.
    EXPECT_EQ(hashes(driver.call("get_commits", {{"directory", dir}})), (std::vector<std::string>{first}));
    EXPECT_EQ(outcome(driver.call("get_commit_mark", {{"directory", dir}, {"commitHash", reworded}})), ok(nullptr));
    EXPECT_EQ(outcome(driver.call("delete_commit", {{"directory", dir}, {"commitHash", reworded}})),
              err("commit not found " + reworded));

    // The exit code is checked first, and then that the driver wrote no line beyond the answers
    // already matched to calls.
    EXPECT_EQ(driver.finish(), 0);
    EXPECT_THAT(driver.extra_lines(), testing::IsEmpty());
}

// Sends a table of calls to one driver and compares each answer whole, so the wording of the error
// texts is part of the check. The folder is never linked, which is why get_commits answers
// "project not found"; its unknown key "extra" draws no complaint. "Commit" with a capital shows
// that command names are case-sensitive.
TEST_F(DriverEndToEnd, CallsThatCannotRunAreAnsweredWithTheirTexts) {
    const fs::path plain = project("plain");
    test::DriverClient driver(environment(), root_.path());
    ASSERT_TRUE(driver.started());
    const struct {
        std::string command;
        json args;
        json expected;
    } cases[] = {
        {"Commit", json::object(), err("command Commit not found")},
        {"commit",
         {{"directory", plain.string()}, {"author", "a"}},
         err("invalid args `message` for command `commit`: command commit missing required key message")},
        {"get_commits", {{"directory", plain.string()}, {"extra", 1}}, err("project not found")},
        {"cleanup_log_files",
         {{"days", -1}},
         err("invalid args `days` for command `cleanup_log_files`: invalid value: integer `-1`, expected u64")},
        {"switch_to_main_mode", json::object(), err("no window system")},
        {"switch_to_mini_mode", {{"expanded", false}}, err("no window system")},
        {"get_active_folder", nullptr, ok("")},
        {"open_devtool", json::object(), ok(nullptr)},
        {"update_ignore", {{"directories", json::array()}, {"fileTypes", json::array()}}, ok(nullptr)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(driver.call(c.command, c.args)), c.expected) << c.command << " " << c.args;
    }
    // A line that is no call is answered too, with the id when it has one.
    driver.send_raw("not json");
    // This line is valid JSON with an id but without "cmd", so its answer can repeat "seven"; the
    // line before it cannot be parsed and is answered with a null id.
    driver.send_raw(R"({"id": "seven", "args": {}})");
    EXPECT_EQ(driver.finish(), 0);
    // The two answers may come in either order, so they are compared as a set of exact lines.
    EXPECT_THAT(driver.extra_lines(),
                testing::UnorderedElementsAre(R"({"id":null,"err":"invalid call: not a JSON object"})",
                                              R"({"id":"seven","err":"invalid call: \"cmd\" is not a string"})"));
}

TEST_F(DriverEndToEnd, QuitAppEndsTheDriverWithoutAnAnswer) {
    test::DriverClient driver(environment(), root_.path());
    ASSERT_TRUE(driver.started());
    // Sent raw because no answer is expected to match it. The driver must end with code 0 and
    // write nothing.
    driver.send_raw(R"({"id": 1, "cmd": "quit_app"})");
    EXPECT_EQ(driver.finish(), 0);
    EXPECT_THAT(driver.extra_lines(), testing::IsEmpty());
}

}  // namespace
}  // namespace tembrivol
