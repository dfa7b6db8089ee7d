/*
 * Checks how the app data folder is resolved and how the folders inside it are made, using the
 * paths and variables of an AppHome. Resolving only works out a path, while ensure_app_dirs does
 * the creating, in a fixed order that ends at the first failure.
 */
#include <gtest/gtest.h>

#include "commands/app_dirs.hpp"
#include "support/app_home.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using test::AppHome;

TEST(AppDataDir, FollowsAnAbsoluteXdgDataHomeElseTheHomeFolder) {
    AppHome env(false);
    const fs::path under_home = env.home() / ".local/share" / kIdentifier;
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {(env.root() / "data").string(), env.root() / "data" / kIdentifier},
        {std::nullopt, under_home},
        {"", under_home},
        {"relative/data", under_home},  // not absolute: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("<unset>"));
        // A nullopt stands for the variable being unset, which is a different case from the empty
        // string, though both lead to the home folder.
        env.vars().put("XDG_DATA_HOME", c.xdg);
        auto dir = resolve_app_data_dir();
        ASSERT_TRUE(dir) << dir.error();
        EXPECT_EQ(*dir, c.expected);
    }
    EXPECT_FALSE(fs::exists(under_home)) << "resolving creates nothing";
}

TEST(AppDataDir, EnsureCreatesTheThreeFoldersAndAcceptsExistingOnes) {
    AppHome env(false);
    ASSERT_TRUE(ensure_app_dirs(env.app_dir()));
    for (const char* name : {"logs", "projects", "projects_covers"})
        EXPECT_TRUE(fs::is_directory(env.app_dir() / name));
    // The file shows that the second call leaves the contents of an existing folder alone.
    karvo::test::write_file(env.projects() / "kept", "x");
    EXPECT_TRUE(ensure_app_dirs(env.app_dir()));
    EXPECT_TRUE(fs::exists(env.projects() / "kept"));
}

TEST(AppDataDir, EnsureStopsAtTheFirstFolderItCannotCreate) {
    AppHome env(false);
    // A plain file under the second folder's name makes the order visible: "logs" is made before
    // it and "projects_covers" is never reached.
    karvo::test::write_file(env.app_dir() / "projects", "a file in the way");
    auto made = ensure_app_dirs(env.app_dir());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "Not a directory (os error 20)");
    EXPECT_TRUE(fs::is_directory(env.app_dir() / "logs"));
    EXPECT_FALSE(fs::exists(env.app_dir() / "projects_covers"));
}

}  // namespace
}  // namespace tembrivol::commands
