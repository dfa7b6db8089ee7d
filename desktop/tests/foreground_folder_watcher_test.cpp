// The foreground-folder watcher's pass over its two sources: the window in front and the folders
// the file manager's windows show.

#include <gtest/gtest.h>

#include <sstream>

#include "file_manager/foreground_folder_watcher.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::file_manager {
namespace {

class FixedForeground final : public ForegroundWindowSource {
public:
    std::string title;
    std::string file_manager_title() override { return title; }
};

class FixedFolders final : public OpenFolderSource {
public:
    commands::TextResult<ShownFolders> answer = ShownFolders{};
    commands::TextResult<ShownFolders> shown_folders() override { return answer; }
};

TEST(ForegroundFolderWatcher, DropsFoldersThatDoNotExistAndEmptiesTheChoiceWhenNoneIsLeft) {
    karvo::test::TempDir temp;
    std::filesystem::create_directories(temp / "projects" / "plan");
    const std::string plan = (temp / "projects" / "plan").string();
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    std::ostringstream out;

    // A virtual location would arrive as nothing at all; a vanished folder is dropped here.
    foreground.title = "gone";
    ForegroundFolderWatchState state;
    folders.answer = ShownFolders{{(temp / "gone").string(), plan}, ""};
    run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), plan);

    // The last window closes (or the file manager ends): no folder.
    folders.answer = ShownFolders{};
    run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(), "");
}

TEST(ForegroundFolderWatcher, AFailedPassLeavesTheFolderAsItWasAndSaysSo) {
    karvo::test::TempDir temp;
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    active.replace(temp.path().string());
    std::ostringstream out;
    folders.answer = commands::fail_text("Timeout was reached");
    ForegroundFolderWatchState state;
    run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), temp.path().string());
    EXPECT_EQ(out.str(), "get_foreground_explorer_window_path error: Timeout was reached\n");
}

// A source that cannot be read at all (no bus, no owner, an owner without the property) is polled
// every second: it counts as no window, and its reason is said once, not at every pass.
TEST(ForegroundFolderWatcher, AnUnreadableSourceMeansNoFolderAndIsReportedOncePerReason) {
    karvo::test::TempDir temp;
    const std::string shown = temp.path().string();
    FixedForeground foreground;
    FixedFolders folders;
    shell::ActiveFolder active;
    std::ostringstream out;
    ForegroundFolderWatchState state;

    active.replace(shown);
    folders.answer = ShownFolders{{}, "no session bus"};
    for (int pass = 0; pass < 3; ++pass) run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(), "file-manager folders unavailable: no session bus\n");

    // Another reason is news; so is the same reason after the folders could be read again.
    folders.answer = ShownFolders{{}, "no owner"};
    run_foreground_folder_pass(foreground, folders, active, out, state);
    run_foreground_folder_pass(foreground, folders, active, out, state);
    folders.answer = ShownFolders{{shown}, ""};
    run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), shown);
    folders.answer = ShownFolders{{}, "no owner"};
    run_foreground_folder_pass(foreground, folders, active, out, state);
    EXPECT_EQ(active.read(), "");
    EXPECT_EQ(out.str(),
              "file-manager folders unavailable: no session bus\n"
              "file-manager folders unavailable: no owner\n"
              "file-manager folders unavailable: no owner\n");
}

}  // namespace
}  // namespace tembrivol::file_manager
