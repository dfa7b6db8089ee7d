// The choice of the folder the user is looking at, and the watcher's pass over its two sources.

#include <gtest/gtest.h>

#include <sstream>

#include "file_manager/folder_choice.hpp"
#include "file_manager/folder_watch.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::file_manager {
namespace {

struct ChoiceCase {
    const char* name;
    std::vector<std::string> shown;
    std::string title;
    std::string previous;
    std::string chosen;
};

class FolderChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FolderChoice, FollowsTheRulesInOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(choose_active_folder(c.shown, c.title, c.previous), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderChoice,
    ::testing::Values(
        ChoiceCase{"title_is_the_last_component", {"/a/one", "/b/two"}, "two", "/a/one", "/b/two"},
        ChoiceCase{"title_is_the_full_path", {"/a/one", "/b/two"}, "/b/two", "", "/b/two"},
        ChoiceCase{"front_window_is_no_file_manager_previous_kept", {"/a/one", "/b/two"}, "", "/b/two", "/b/two"},
        ChoiceCase{"previous_no_longer_shown_first_taken", {"/a/one", "/b/two"}, "", "/c/gone", "/a/one"},
        ChoiceCase{"two_folders_with_one_name_first_wins", {"/a/same", "/b/same"}, "same", "/b/same", "/a/same"},
        ChoiceCase{"title_matching_nothing_keeps_previous", {"/a/one", "/b/two"}, "Trash", "/b/two", "/b/two"},
        ChoiceCase{"comparison_is_case_sensitive", {"/a/One"}, "one", "", "/a/One"},
        ChoiceCase{"root_folder_by_full_path", {"/", "/a"}, "/", "/a", "/"},
        ChoiceCase{"nothing_shown", {}, "one", "/a/one", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class FixedForeground final : public ForegroundWindowSource {
public:
    std::string title;
    std::string file_manager_title() override { return title; }
};

class FixedFolders final : public OpenFolderSource {
public:
    shell::ShellResult<ShownFolders> answer = ShownFolders{};
    shell::ShellResult<ShownFolders> shown_folders() override { return answer; }
};

TEST(WatchPass, DropsFoldersThatDoNotExistAndEmptiesTheChoiceWhenNoneIsLeft) {
    karvo::test::TempDir temp;
    std::filesystem::create_directories(temp / "projects" / "plan");
    const std::string plan = (temp / "projects" / "plan").string();
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    std::ostringstream out;

    // A virtual location would arrive as nothing at all; a vanished folder is dropped here.
    foreground.title = "gone";
    WatchState state;
    folders.answer = ShownFolders{{(temp / "gone").string(), plan}, ""};
    run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), plan);

    // The last window closes (or the file manager ends): no folder.
    folders.answer = ShownFolders{};
    run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(), "");
}

TEST(WatchPass, AFailedPassLeavesTheFolderAsItWasAndSaysSo) {
    karvo::test::TempDir temp;
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    active.replace(temp.path().string());
    std::ostringstream out;
    folders.answer = shell::shell_error("Timeout was reached");
    WatchState state;
    run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), temp.path().string());
    EXPECT_EQ(out.str(), "get_foreground_explorer_window_path error: Timeout was reached\n");
}

// A source that cannot be read at all (no bus, no owner, an owner without the property) is polled
// every second: it counts as no window, and its reason is said once, not at every pass.
TEST(WatchPass, AnUnreadableSourceMeansNoFolderAndIsReportedOncePerReason) {
    karvo::test::TempDir temp;
    const std::string shown = temp.path().string();
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    std::ostringstream out;
    WatchState state;

    active.replace(shown);
    folders.answer = ShownFolders{{}, "no session bus"};
    for (int pass = 0; pass < 3; ++pass) run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(), "file-manager folders unavailable: no session bus\n");

    // Another reason is news; so is the same reason after the folders could be read again.
    folders.answer = ShownFolders{{}, "no owner"};
    run_watch_pass(foreground, folders, active, out, state);
    run_watch_pass(foreground, folders, active, out, state);
    folders.answer = ShownFolders{{shown}, ""};
    run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), shown);
    folders.answer = ShownFolders{{}, "no owner"};
    run_watch_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(),
              "file-manager folders unavailable: no session bus\n"
              "file-manager folders unavailable: no owner\n"
              "file-manager folders unavailable: no owner\n");
}

}  // namespace
}  // namespace tembrivol::file_manager
