/*
 * Sends commands from the page "main" to a project in the temporary folder and checks each answer
 * against the files on disk. Answers come as an object with "ok" or "err". The steps build on each
 * other: two commits of one file, the list, a switch back to the first, and a commit that must be
 * refused.
 */
#include "gui/real_application_fixture.hpp"

namespace tembrivol::gui_test {
namespace {

// A page drives a real project through the real dispatcher and the application's own command
// bodies: the whole road from the interface's channel to the files on disk and back.
class ProjectRoundTripGuiTest : public RealApplicationGuiTest {
protected:
    void SetUp() override {
        RealApplicationGuiTest::SetUp();
        // A fatal failure in the base leaves only the base's SetUp, so it is checked before the
        // application starts.
        if (HasFatalFailure()) return;
        karvo::test::write_file(project() / "drawing.txt", "first version");
        start();
        wait_for_page("main");
    }
    std::filesystem::path project() const { return temp / "project"; }
};

TEST_F(ProjectRoundTripGuiTest, APageInitialisesCommitsListsAndSwitchesATemporaryProject) {
    const std::string directory = project().string();
    const json dir = {{"directory", directory}};
    const auto project_id = call("main", "initialize_repository", dir);
    ASSERT_TRUE(project_id && project_id->contains("ok")) << (project_id ? project_id->dump() : "no answer");
    EXPECT_EQ(project_id->at("ok").get<std::string>().size(), 64u);
    EXPECT_TRUE(std::filesystem::is_directory(project() / ".karvo" / "objects"));

    const auto first = call("main", "commit", {{"directory", directory}, {"message", "first"}, {"author", "page"}});
    ASSERT_TRUE(first && first->contains("ok")) << (first ? first->dump() : "no answer");
    const std::string first_id = first->at("ok").get<std::string>();
    EXPECT_EQ(first_id.size(), 64u);

    karvo::test::write_file(project() / "drawing.txt", "second version, longer");
    const auto status = call("main", "need_commit", dir);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->at("ok")[0], json(true));
    // nlohmann reads a list of pairs that begin with a string as an object, so this is {path:
    // "Modified"}, not a nested array.
    EXPECT_EQ(status->at("ok")[1], json({{directory + "/drawing.txt", "Modified"}}));
    const auto second = call("main", "commit", {{"directory", directory}, {"message", "second"}, {"author", "page"}});
    ASSERT_TRUE(second && second->contains("ok"));

    const auto commits = call("main", "get_commits", dir);
    ASSERT_TRUE(commits && commits->contains("ok"));
    ASSERT_EQ(commits->at("ok").size(), 2u);
    // The list is newest first, so index 1 is the first commit.
    EXPECT_EQ(commits->at("ok")[1]["message"], json("first\n"));
    EXPECT_EQ(commits->at("ok")[1]["hash"], json(first_id));

    EXPECT_EQ(call("main", "switch_commit", {{"directory", directory}, {"commitHash", first_id}}),
              json({{"ok", nullptr}}));
    EXPECT_EQ(karvo::test::read_file(project() / "drawing.txt"), "first version");
    // The refusal shows that the switch moved the active commit along with the files.
    EXPECT_EQ(call("main", "commit", {{"directory", directory}, {"message", "again"}, {"author", "page"}}),
              json({{"err", "workdir is clean"}}));
}

}  // namespace
}  // namespace tembrivol::gui_test
