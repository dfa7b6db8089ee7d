// Start at logon: the XDG autostart entry starts this very program with "--flag1" and "--flag2",
// whatever its path holds.

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include "services/autostart_service.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::services {
namespace {

using nlohmann::json;
using shell::test::call_plugin;

TEST(Autostart, TheEntryStartsTheProgramWithItsTwoFlagsAndGoesAwayWhenDisabled) {
    karvo::test::TempDir temp;
    const auto entry = AutostartEntry::default_location(temp / "config");
    EXPECT_EQ(entry, temp / "config/autostart/com.quavelt.tembrivol-lite.desktop");
    // The folder name holds a space, double quotes and a dollar sign, which a launcher would split
    // or interpret if the entry did not quote them.
    const std::filesystem::path program = temp / "Tembrivol Lite \"$1\"" / "tembrivol";
    // The launcher insists that the program exists.
    karvo::test::write_file(program, "#!/bin/sh\n");
    // GIO also wants the program to be executable before it accepts the entry.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    auto service = make_autostart_service(AutostartEntry(entry, program));

    EXPECT_EQ(call_plugin(*service, "is_enabled"), json({{"ok", false}}));
    EXPECT_EQ(call_plugin(*service, "enable"), json({{"ok", nullptr}}));
    EXPECT_EQ(call_plugin(*service, "is_enabled"), json({{"ok", true}}));

    // The desktop reads the entry the way GIO does.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr);
    // The string belongs to info, so it must be parsed before info is released.
    const char* commandline = g_app_info_get_commandline(G_APP_INFO(info));
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(commandline, nullptr, &argv, nullptr));
    // Copies the words into owned strings, because the next line frees argv.
    std::vector<std::string> words(argv, argv + g_strv_length(argv));
    g_strfreev(argv);
    g_object_unref(info);
    // Exactly three words means the path stayed whole despite its space, followed by the two
    // flags.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], program.string());
    EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()),
              (std::vector<std::string>{"--flag1", "--flag2"}));

    EXPECT_EQ(call_plugin(*service, "disable"), json({{"ok", nullptr}}));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(call_plugin(*service, "is_enabled"), json({{"ok", false}}));
    // Disabling again, with the entry already gone, still counts as success.
    EXPECT_EQ(call_plugin(*service, "disable"), json({{"ok", nullptr}}));
}

TEST(Autostart, AnEntryTheUserHidIsNotEnabled) {
    karvo::test::TempDir temp;
    const auto entry = AutostartEntry::default_location(temp / "config");
    // The file exists and is a valid entry, but "Hidden=true" means the user has switched it off.
    // Checking for existence alone would therefore give the wrong answer.
    karvo::test::write_file(entry, "[Desktop Entry]\nType=Application\nName=x\nExec=x\nHidden=true\n");
    EXPECT_FALSE(AutostartEntry(entry, "/usr/bin/tembrivol").is_enabled());
}

}  // namespace
}  // namespace tembrivol::services
