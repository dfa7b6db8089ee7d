// The application entry in the user's data folder: a valid desktop entry that starts the program
// where it is now, with the icons beside it in the user's icon theme.

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include "services/application_entry.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationEntry, IsAValidEntryThatFollowsTheProgramWhenItMoves) {
    karvo::test::TempDir temp;
    const fs::path share = temp / "share";
    const ApplicationIcons icons{"png bytes", "<svg/>"};
    // The desktop hides an entry whose program is not there.
    const fs::path moved = temp / "new place" / "tembrivol";
    karvo::test::write_file(moved, "#!/bin/sh\n");
    fs::permissions(moved, fs::perms::owner_all);
    ASSERT_TRUE(install_files(application_entry_files(temp / "old" / "tembrivol", share, icons)));
    ASSERT_TRUE(install_files(application_entry_files(moved, share, icons)));

    const fs::path entry = share / "applications/com.quavelt.tembrivol-lite.desktop";
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr) << "not a valid desktop entry";
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Tembrivol Lite");
    gchar* exec = g_desktop_app_info_get_string(info, "Exec");
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
    EXPECT_EQ(g_strv_length(argv), 1u);
    EXPECT_EQ(std::string(argv[0]), moved.string());
    g_strfreev(argv);
    g_free(exec);
    EXPECT_STREQ(g_desktop_app_info_get_startup_wm_class(info), "com.quavelt.tembrivol-lite");
    gchar* icon = g_desktop_app_info_get_string(info, "Icon");
    EXPECT_STREQ(icon, "com.quavelt.tembrivol-lite");
    g_free(icon);
    g_object_unref(info);
    EXPECT_EQ(karvo::test::read_file(share / "icons/hicolor/32x32/apps/com.quavelt.tembrivol-lite.png"), "png bytes");
    EXPECT_EQ(karvo::test::read_file(share / "icons/hicolor/scalable/apps/com.quavelt.tembrivol-lite.svg"), "<svg/>");
}

}  // namespace
}  // namespace tembrivol::services
