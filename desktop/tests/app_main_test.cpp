/*
 * Runs the start-up code against fakes, either whole through app_main or only its setup_app step.
 * FakeBuilder keeps what app_main installs, and its run() creates the configured windows and then
 * calls the setup hook. The fake app writes each step to a journal of short texts, and the tests
 * compare its order and contents. Failures enter through the builder's outcome, a missing data
 * folder or a journal index, and are checked by exit code, error text and last step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/logging.hpp"
#include "shell/app_main.hpp"
#include "shell/shell_config.hpp"
#include "support/scoped_env.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::shell {
namespace {

using ::testing::ElementsAre;

// Records what start-up installs, then on run() plays the shell: the configured windows are
// created in the fake app and the hook runs once.
class FakeBuilder final : public ShellBuilder {
public:
    explicit FakeBuilder(test::FakeApp& app) : app_(app) {}

    std::vector<std::string> installed;
    SecondInstanceHandler second_instance;
    SetupHook hook;
    CommandHandler commands;
    TrayMenu tray_menu;
    TrayHandler tray_handler;
    ShellConfiguration configuration;
    // Decides how run() ends: nullopt makes it fail with a display error, HandedOver makes it
    // return before any window exists, and LoopEnded takes it through the windows and the hook.
    std::optional<RunOutcome> outcome = RunOutcome::LoopEnded;

    void register_single_instance(SecondInstanceHandler handler) override {
        installed.push_back("single instance");
        second_instance = std::move(handler);
    }
    // Only the name is kept, so a test may register a plugin with a null service.
    void register_plugin(std::string name, std::shared_ptr<PluginService>) override {
        installed.push_back("plugin " + name);
    }
    void set_setup_hook(SetupHook h) override {
        installed.push_back("setup hook");
        hook = std::move(h);
    }
    void set_command_handler(CommandHandler handler) override {
        installed.push_back("command handler");
        commands = std::move(handler);
    }
    void set_tray(TrayMenu menu, TrayHandler handler) override {
        installed.push_back("tray");
        tray_menu = std::move(menu);
        tray_handler = std::move(handler);
    }
    // The order matters: both early returns come before the windows and the hook, so a failed or
    // handed-over launch leaves the fake app untouched.
    commands::TextResult<RunOutcome> run(const ShellConfiguration& config) override {
        installed.push_back("run");
        configuration = config;
        if (!outcome) return commands::fail_text("cannot open display");
        if (*outcome == RunOutcome::HandedOver) return RunOutcome::HandedOver;
        // The windows must exist before the hook runs, because setup looks up "entry" and "mini"
        // to size and place them. These two creations are also the first two journal entries,
        // which the tests skip with calls_since(2).
        for (const auto& window : config.windows) (void)app_.windows.create_window(window);
        // An error from the hook becomes the error of run(), so app_main reports a failed setup in
        // the same way as a shell that cannot start.
        if (auto set_up = hook(app_.handle); !set_up) return commands::fail_text(set_up.error());
        return RunOutcome::LoopEnded;
    }

private:
    test::FakeApp& app_;
};

// Answers for LANG alone and calls every other variable unset, so the locale of the machine
// running the tests has no influence.
EnvLookup chinese_env() {
    return [](const std::string& name) -> std::optional<std::string> {
        if (name == "LANG") return "zh_CN.UTF-8";
        return std::nullopt;
    };
}

class AppMainTest : public ::testing::Test {
protected:
    karvo::test::ScopedEnv env;
    test::FakeApp app;
    // Holds a reference to app, so app has to be declared first and outlive it.
    FakeBuilder builder{app};
    std::ostringstream out;
    std::ostringstream err;

    int start() {
        // With the filter variable removed first, the level seen when the watcher starts comes
        // from setup and not from the environment the tests were started in.
        env.unset(karvo::log::kFilterVariable);
        return app_main(
            builder, [](commands::CommandCall, std::unique_ptr<commands::Responder>) {}, {{"event", nullptr}},
            chinese_env(), out, err);
    }
};

TEST_F(AppMainTest, InstallsEverythingInOrderThenRunsWithTheTwoConfiguredWindows) {
    EXPECT_EQ(start(), 0);
    EXPECT_THAT(builder.installed,
                ElementsAre("single instance", "plugin event", "setup hook", "command handler", "tray", "run"));
    // Both lines show the locale in its converted form: "zh_CN.UTF-8" loses its encoding and gets
    // a hyphen, which gives "zh-CN".
    EXPECT_EQ(out.str(), "System locale: zh-CN\nSystem language is: zh-CN\n");
    EXPECT_EQ(builder.tray_menu.entries.at(0).label, "打开主界面");

    ASSERT_EQ(builder.configuration.windows.size(), 2u);
    const WindowSettings& entry = builder.configuration.windows[0];
    const WindowSettings& mini = builder.configuration.windows[1];
    EXPECT_EQ(entry.label, "entry");
    EXPECT_EQ(entry.route, "/entry");
    // This is the size in the configuration. Setup changes it afterwards, and the window ends at
    // 26x140.
    EXPECT_EQ(entry.size, (WindowSize{26, 60}));
    EXPECT_TRUE(entry.always_on_top);
    EXPECT_EQ(mini.label, "mini");
    EXPECT_EQ(mini.route, "/mini/simplified-project");
    EXPECT_EQ(mini.size, (WindowSize{300, 700}));
    EXPECT_FALSE(mini.always_on_top);
    for (const auto& small : {entry, mini}) {
        SCOPED_TRACE(small.label);
        EXPECT_FALSE(small.visible);
        EXPECT_TRUE(small.transparent);
        EXPECT_FALSE(small.decorations);
        EXPECT_TRUE(small.skip_taskbar);
        EXPECT_FALSE(small.resizable);
        EXPECT_EQ(small.min_size, std::nullopt);
        EXPECT_TRUE(small.startup_scripts.empty());
    }
}

TEST_F(AppMainTest, AFailingShellOrSetupEndsWithExitCodeOneAndTheReason) {
    builder.outcome = std::nullopt;
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(err.str(), "error while running the application: cannot open display\n");

    // The second half fails later, inside the hook: run() creates the windows, setup finds no data
    // folder, and the reason comes out behind the same prefix.
    test::FakeApp failing;
    failing.folders.app_data_dir = std::nullopt;
    FakeBuilder failing_builder{failing};
    std::ostringstream failing_err;
    EXPECT_EQ(app_main(failing_builder, nullptr, {}, chinese_env(), out, failing_err), 1);
    EXPECT_EQ(failing_err.str(), "error while running the application: App data directory not found\n");
}

TEST_F(AppMainTest, AHandedOverLaunchEndsWithExitCodeZeroAndNoWindow) {
    builder.outcome = RunOutcome::HandedOver;
    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(app.windows.windows.empty());
}

TEST_F(AppMainTest, StartLeavesMainShownAtTheRootAndTheSmallWindowsHiddenAndPlaced) {
    ASSERT_EQ(start(), 0);
    // Skips the two windows created by run(), so the list starts with the first step of setup. The
    // data folders come before the main window, and the watcher comes last.
    EXPECT_THAT(app.calls_since(2),
                ElementsAre("resolve app data dir", "ensure app dirs /data/app", "has main", "create main /",
                            "has entry", "size 26x140 entry", "place entry", "has mini", "place mini",
                            "add context menu", "read log level", "start foreground-folder watcher"));
    EXPECT_TRUE(app.windows.windows.at("main").visible);
    EXPECT_FALSE(app.windows.windows.at("mini").visible);
    EXPECT_FALSE(app.windows.windows.at("entry").visible);
    EXPECT_EQ(app.windows.windows.at("entry").size, (WindowSize{26, 140}));
    EXPECT_TRUE(app.windows.windows.at("entry").placed_at_right_centre);
    EXPECT_TRUE(app.windows.windows.at("mini").placed_at_right_centre);
    EXPECT_TRUE(app.tray.enabled.at("open_mini"));
    // The stored level is in the environment before the watcher starts.
    EXPECT_EQ(app.desktop.log_filter_at_watcher_start, "debug");
}

TEST_F(AppMainTest, SetupArgumentsOfTheCommandLineReachTheMainWindowsStartupScript) {
    // Has to be set before start(), since setup reads the command line from the handle while the
    // hook runs.
    app.handle.command_line = CommandLine{std::vector<std::string>{"create_project", "/home/me/a b"}};
    ASSERT_EQ(start(), 0);
    // The two arguments are joined with a space and placed in the script as one JSON string.
    EXPECT_THAT(app.windows.windows.at("main").settings.startup_scripts,
                ElementsAre(R"(sessionStorage.setItem('setup_args', "create_project /home/me/a b"))"));
    EXPECT_THAT(app.out.str(), ::testing::HasSubstr("setup_args: create_project /home/me/a b\n"));
}

// Which failures end the start and which are passed over, step by step.
TEST_F(AppMainTest, EveryFailureOfSetupEndsItExceptTheContextMenuAndTheLogLevel) {
    struct Case {
        std::string failing;
        bool fatal;
    };
    const std::vector<Case> cases = {
        {"resolve app data dir", true}, {"ensure app dirs /data/app", true},
        {"create main /", true},        {"size 26x140 entry", true},
        {"place entry", true},          {"place mini", true},
        {"add context menu", false},    {"read log level", false},
    };
    env.unset(karvo::log::kFilterVariable);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // A first run without failures finds the position of the step to break. The "has" lookups
        // are not counted, as fail_at numbers only the steps that can fail. For "size 26x140
        // entry" the steps before it are resolve, ensure and create main, so the index is 3.
        test::FakeApp probe;
        // setup_app is called directly here, without run(), so the two small windows have to be
        // put in by hand.
        probe.windows.put("entry", false);
        probe.windows.put("mini", false);
        probe.journal.calls.clear();
        ASSERT_TRUE(setup_app(probe.handle));
        const auto& calls = probe.journal.calls;
        std::size_t fallible_index = 0;
        for (const auto& call : calls) {
            if (call == c.failing) break;
            if (!call.starts_with("has ")) ++fallible_index;
        }

        test::FakeApp app;
        app.windows.put("entry", false);
        app.windows.put("mini", false);
        // Emptied just as in the first run, so that both journals start at the first step of setup
        // and the index means the same step.
        app.journal.calls.clear();
        app.journal.fail_at = fallible_index;
        const auto result = setup_app(app.handle);
        EXPECT_EQ(!result, c.fatal);
        // A fatal failure must be the last journal entry, which proves that nothing ran after it.
        // A tolerated one must still let setup reach the watcher, its final step.
        if (c.fatal) {
            EXPECT_EQ(result.error(), "injected failure: " + c.failing);
            EXPECT_EQ(app.journal.calls.back(), c.failing);
        } else {
            EXPECT_EQ(app.journal.calls.back(), "start foreground-folder watcher");
        }
        // When the stored level cannot be read, the watcher still finds a level in the
        // environment, and that level is "error".
        if (c.failing == "read log level") {
            EXPECT_EQ(app.desktop.log_filter_at_watcher_start, "error");
        }
    }
}

TEST_F(AppMainTest, WithoutAnyDataFolderNothingIsCreated) {
    app.folders.app_data_dir = std::nullopt;
    EXPECT_EQ(start(), 1);
    EXPECT_FALSE(app.windows.windows.contains("main"));
    // The failed lookup is the only step recorded, so setup ends before it makes folders or the
    // main window.
    EXPECT_THAT(app.calls_since(2), ElementsAre("resolve app data dir"));
}

TEST_F(AppMainTest, TheInstalledHandlersAreTheTrayAndSecondLaunchBehaviours) {
    // The handlers reach the builder during start-up, so this has to come before they are called
    // below.
    ASSERT_EQ(start(), 0);
    // Marks the end of the start-up entries, so that only what the two handlers do is compared.
    const std::size_t before = app.journal.calls.size();
    builder.tray_handler(app.handle, {TrayEvent::Kind::MenuItem, "quit"});
    builder.second_instance(app.handle, {"/opt/t", "--verbose"}, "/tmp");
    EXPECT_THAT(
        app.calls_since(before),
        ElementsAre("end process 0", R"(emit all single-instance {"args":["/opt/t","--verbose"],"cwd":"/tmp"})"));
}

}  // namespace
}  // namespace tembrivol::shell
