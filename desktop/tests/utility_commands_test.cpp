/*
 * Runs open_path with a fake launcher and example_command with captured standard output, so
 * nothing is opened on the desktop. The folder tests build temporary directories, pass
 * launcher.function() to open_path, and compare both the answer and the recorded URIs. That record
 * tells a path refused before the launch from a launch that failed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/example_command.hpp"
#include "commands/open_path.hpp"
#include "support/app_home.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::TempDir;
using karvo::test::write_file;

// Records the URIs it is asked to open and answers as told.
struct FakeLauncher {
    bool succeeds = true;
    std::vector<std::string> uris;
    // The returned function holds this launcher's address, so the launcher must outlive it and
    // stay in place. Functions from repeated calls append to the same list.
    UriLauncher function() {
        return [this](const std::string& uri) {
            uris.push_back(uri);
            return succeeds;
        };
    }
};

TEST(OpenPath, OpensAnExistingFolderByItsAbsoluteUri) {
    TempDir dir;
    fs::create_directories(dir / "my folder");
    fs::create_directory_symlink(dir / "my folder", dir / "link");
    FakeLauncher launcher;
    EXPECT_EQ(open_path((dir / "my folder").string(), launcher.function()), nlohmann::json(nullptr));
    EXPECT_EQ(open_path((dir / "link").string(), launcher.function()), nlohmann::json(nullptr));
    // The working directory belongs to the whole process, so it is restored right after the one
    // call that needs it.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    auto relative = open_path("my folder", launcher.function());
    fs::current_path(cwd);
    EXPECT_TRUE(relative);
    // The space becomes %20, the relative path gives the same URI as the absolute one, and the
    // link keeps its own name instead of its target's.
    const std::string folder_uri = "file://" + dir.path().string() + "/my%20folder";
    EXPECT_EQ(launcher.uris,
              (std::vector<std::string>{folder_uri, "file://" + dir.path().string() + "/link", folder_uri}));
}

TEST(OpenPath, AnythingButAnExistingFolderIsAnIoErrorAndNothingIsLaunched) {
    TempDir dir;
    write_file(dir / "script.sh", "#!/bin/sh\necho ran\n");
    fs::create_symlink(dir / "script.sh", dir / "file-link");
    FakeLauncher launcher;
    for (const std::string& path :
         {(dir / "script.sh").string(), (dir / "file-link").string(), (dir / "missing").string(), std::string()}) {
        SCOPED_TRACE(path);
        auto answer = open_path(path, launcher.function());
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "IO error");
    }
    EXPECT_TRUE(launcher.uris.empty());
}

TEST(OpenPath, AFailedLaunchIsAnIoError) {
    TempDir dir;
    FakeLauncher launcher{.succeeds = false};
    auto answer = open_path(dir.path().string(), launcher.function());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "IO error");
    // One recorded URI shows that the error came from the launcher's false, not from an earlier
    // check of the path.
    EXPECT_EQ(launcher.uris.size(), 1u);
}

TEST(ExampleCommand, PrintsTheWindowAndTheApplicationDataFolder) {
    test::AppHome env;
    testing::internal::CaptureStdout();
    auto answer = example_command("main");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, nlohmann::json(nullptr));
    EXPECT_EQ(printed, "Window: main\napp_dir " + env.app_dir().string() + "\n");
}

}  // namespace
}  // namespace tembrivol::commands
