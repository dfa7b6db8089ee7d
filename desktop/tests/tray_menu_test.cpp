/*
 * Checks the tray menu's entries and icon, and what the tray events make the shell do. The event
 * tests set up a FakeApp with chosen windows, send it an event through on_tray_event and compare
 * the whole journal with the expected list, so a missing, additional or reordered call fails the
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tray_menu.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::shell {
namespace {

using ::testing::ElementsAre;

TEST(TrayMenu, FullModeMiniModeSeparatorQuitAllEnabledInTheLocaleLanguage) {
    // The default-constructed entry in third place is the separator.
    EXPECT_THAT(build_tray_menu("en-US").entries, ElementsAre(TrayMenuEntry{"open_main", "Full Mode", true},
                                                              TrayMenuEntry{"open_mini", "Mini Mode", true},
                                                              TrayMenuEntry{}, TrayMenuEntry{"quit", "Quit", true}));
    EXPECT_THAT(
        build_tray_menu("zh-CN").entries,
        ElementsAre(TrayMenuEntry{"open_main", "打开主界面", true}, TrayMenuEntry{"open_mini", "切换mini模式", true},
                    TrayMenuEntry{}, TrayMenuEntry{"quit", "退出Orvashel", true}));
    EXPECT_EQ(build_tray_menu("en-US").icon, "icons/32x32.png");
}

TEST(TrayMenu, EachEventDoesWhatItsRowSays) {
    // The start state has no main window, so "has main" leads to a create and is then asked again.
    // The mini and entry windows exist but are hidden: they are asked for their visibility and no
    // hide follows.
    const std::vector<std::string> enter_full = {"has main",
                                                 "create main /",
                                                 "has main",
                                                 "is minimized main",
                                                 "is visible main",
                                                 "focus main",
                                                 "emit main on_window_show null",
                                                 "has mini",
                                                 "is visible mini",
                                                 "has entry",
                                                 "is visible entry",
                                                 "tray open_mini enabled"};
    // From the same start state the entry window is hidden, so it is shown and told about it. For
    // main only its absence is noted, and nothing is created.
    const std::vector<std::string> enter_collapsed = {"has main",           "has mini",
                                                      "is visible mini",    "has entry",
                                                      "is minimized entry", "is visible entry",
                                                      "show entry",         "emit entry on_window_show null",
                                                      "has mini",           "tray open_mini disabled"};
    struct Case {
        const char* name;
        TrayEvent event;
        std::vector<std::string> calls;
    };
    using enum TrayEvent::Kind;
    // Item ids are compared exactly: "Quit" is not "quit". An id that is not in the menu must
    // leave the journal empty, not merely do no harm.
    const std::vector<Case> cases = {
        {"icon activated", {IconActivated, ""}, enter_full},
        {"Full Mode", {MenuItem, "open_main"}, enter_full},
        {"Mini Mode", {MenuItem, "open_mini"}, enter_collapsed},
        {"Quit", {MenuItem, "quit"}, {"end process 0"}},
        {"unknown item", {MenuItem, "open_devtools"}, {}},
        {"item id in other letter case", {MenuItem, "Quit"}, {}},
        {"right or double click", {Other, ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each case, so that neither the journal nor windows created by the case
        // before carry over.
        test::FakeApp app;
        app.windows.put("mini", false);
        app.windows.put("entry", false);
        on_tray_event(app.handle, c.event);
        EXPECT_EQ(app.journal.calls, c.calls);
    }
}

TEST(TrayMenu, AFailedModeChangeIsDroppedAndEndsNothing) {
    test::FakeApp app;
    app.windows.put("mini", false);
    // "has main" is only a note and is not counted, so index 0 is the create. The expected journal
    // stops right there, with no further window call and no "end process".
    app.journal.fail_at = 0;
    on_tray_event(app.handle, {TrayEvent::Kind::MenuItem, "open_main"});
    EXPECT_THAT(app.journal.calls, ElementsAre("has main", "create main /"));
}

}  // namespace
}  // namespace tembrivol::shell
