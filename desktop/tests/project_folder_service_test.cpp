// Renaming a project's folder for the page: only a registered or picked folder, only to a new
// sibling name, never over something that exists; each refusal named by its kind.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/project_folder_service.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_dir.hpp"
#include "support/without_root.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::test::call_plugin;

// Sets up three sibling folders that differ in how the service knows them: one through the list of
// registered projects, one through the file scope as a pick, and one not at all. The members are
// initialised in the order written, and the later paths and the service are built from the earlier
// ones, so that order has to stay.
class ProjectFolderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        karvo::test::write_file(registered_ / ".karvo" / "HEAD", "history");
        karvo::test::write_file(picked_ / "a.txt", "a");
        karvo::test::write_file(stranger_ / "b.txt", "b");
        scope_.add_picked(picked_);
    }

    json rename(const fs::path& from, const fs::path& to) {
        return call_plugin(*service_, "rename_project_dir", {{"from", from.string()}, {"to", to.string()}});
    }

    // The kind of a refusal ("" for success).
    std::string kind_of(const json& answer) {
        if (!answer.contains("err")) return "";
        const std::string text = answer["err"];
        const std::string prefix = "project_folder: ";
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        // Cuts out the word between the prefix and the next colon. For "project_folder: exists:
        // ..." the prefix has 16 characters and the colon stands at 22, so 6 characters are taken.
        // Without a second colon the count is huge and substr gives the rest of the text.
        return text.substr(prefix.size(), text.find(':', prefix.size()) - prefix.size());
    }

    karvo::test::TempDir temp_;
    fs::path work_ = temp_ / "work";
    fs::path registered_ = work_ / "plans";
    fs::path picked_ = work_ / "picked";
    fs::path stranger_ = work_ / "stranger";
    FileScope scope_{temp_ / "data", temp_ / "program"};
    // The list of registered folders always names the original path, even after a rename, as it
    // would until the page updates its record.
    std::shared_ptr<shell::PluginService> service_ =
        make_project_folder_service(scope_, [this] { return std::vector<std::string>{registered_.string()}; });
};

TEST_F(ProjectFolderServiceTest, RefusesAnythingButASiblingNameOfAProjectFolder) {
    // This target is left empty on purpose: a POSIX rename puts a folder over an empty one without
    // an error, so the refusal must come from a check made beforehand.
    fs::create_directories(work_ / "taken");
    karvo::test::write_file(work_ / "taken-file", "x");
    struct Case {
        fs::path from;
        fs::path to;
        std::string kind;
    };
    // Paths are judged by where they lead: "sub/../../up" leaves the parent folder, and a trailing
    // slash still names the same folder. The missing folder "gone" is neither registered nor
    // picked yet answers not_found, so existence is looked at before permission to rename.
    const Case cases[] = {
        {stranger_, work_ / "stranger 2", "not_allowed"},
        {registered_, temp_ / "elsewhere", "not_allowed"},
        {registered_, work_ / "plans" / "inner", "not_allowed"},
        {registered_, work_ / "..", "not_allowed"},
        {registered_, work_ / "sub" / ".." / ".." / "up", "not_allowed"},
        {registered_, registered_, "not_allowed"},
        {registered_, registered_.string() + "/", "not_allowed"},
        {"plans", "plans 2", "not_allowed"},
        {work_ / "gone", work_ / "gone 2", "not_found"},
        {registered_, work_ / "taken", "exists"},
        {registered_, work_ / "taken-file", "exists"},
        {picked_, work_ / "taken", "exists"},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of(rename(c.from, c.to)), c.kind) << c.from << " -> " << c.to;
    EXPECT_EQ(karvo::test::read_file(registered_ / ".karvo" / "HEAD"), "history");
    EXPECT_TRUE(fs::is_empty(work_ / "taken"));
}

TEST_F(ProjectFolderServiceTest, MovesARegisteredOrPickedFolderWithItsHistory) {
    // A trailing slash on the source is accepted; the folder still counts as the registered one.
    EXPECT_EQ(rename(registered_.string() + "/", work_ / "plans 2"), json({{"ok", nullptr}}));
    EXPECT_FALSE(fs::exists(registered_));
    EXPECT_EQ(karvo::test::read_file(work_ / "plans 2" / ".karvo" / "HEAD"), "history");
    // Not registered under its new name yet, it can still go back.
    EXPECT_EQ(rename(work_ / "plans 2", registered_), json({{"ok", nullptr}}));
    EXPECT_EQ(karvo::test::read_file(registered_ / ".karvo" / "HEAD"), "history");

    // The new name differs from the old one just in case, which must not be taken for the same
    // folder or for an existing target.
    EXPECT_EQ(rename(picked_, work_ / "Picked"), json({{"ok", nullptr}}));
    EXPECT_EQ(karvo::test::read_file(work_ / "Picked" / "a.txt"), "a");
    // The folder under its new name is still the user's pick.
    EXPECT_TRUE(scope_.is_picked(work_ / "Picked"));
}

TEST_F(ProjectFolderServiceTest, ARefusedAccessIsItsOwnKind) {
    // Renaming an entry needs write access to the folder that holds it, so closing the parent is
    // enough to make the system refuse.
    fs::permissions(work_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root passes over permission bits, so the rename has to run without root. That is given up in
    // a child process, which leaves the parent's rights for the remaining tests untouched.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The scratch handed over lies beside the work folder, which stays closed to writing.
        fs::create_directories(temp_ / "data");
        // Exit code 3 tells a failed set-up apart from a wrong kind, which gives 1. _exit ends the
        // child on the spot; returning would carry it on into the rest of the test run as a second
        // copy.
        if (!karvo::test::give_up_root(temp_ / "data")) _exit(3);
        _exit(kind_of(rename(registered_, work_ / "plans 2")) == "permission" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write access comes back before the next assertion can leave the test, because the entries of
    // a closed folder cannot be deleted during clean-up.
    fs::permissions(work_, fs::perms::owner_all);
    // A child ended by a signal has no exit code, so this is asked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(registered_));
}

}  // namespace
}  // namespace tembrivol::services
