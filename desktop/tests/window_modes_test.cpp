/*
 * Runs the window-mode functions on fake windows and a fake tray, then checks the resulting state
 * and the calls made on the way. For a mode change, arrange puts a ModeState into a fresh FakeApp,
 * the operation runs on its handle, and observe reads a ModeState back. The fakes share one
 * journal that lists calls as text in order, which lets tests check order, focus and events, and
 * whose fail_at makes a chosen step fail. The remaining tests cover the main window's settings,
 * the script that carries setup arguments, and the tray item.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/shell_config.hpp"
#include "shell/window_modes.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::shell {
namespace {

using test::FakeApp;
using ::testing::ElementsAre;

// 64 lower-case hex digits, a form accepted as a project id; the route test shows that 63 or 65
// digits, or upper case, fall back to "/".
const std::string kProjectId(64, 'a');

// Where the windows and the tray stand; "closed" windows do not exist.
struct ModeState {
    std::optional<bool> main;  // nullopt: closed; else visible
    bool mini = false;
    bool entry = false;
    bool open_mini_enabled = true;
    // Compares all four fields, so one EXPECT_EQ covers both small windows, main and the tray
    // item; a closed main differs from a hidden one.
    bool operator==(const ModeState&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failed
// comparison as named fields instead of raw bytes.
void PrintTo(const ModeState& s, std::ostream* os) {
    *os << "main=" << (s.main ? (*s.main ? "shown" : "hidden") : "closed") << " mini=" << s.mini << " entry=" << s.entry
        << " open_mini=" << s.open_mini_enabled;
}

// Writes the state straight into the fakes. The mini and entry windows exist in every arranged
// state, even when hidden, while main is put in only when it has a value. None of this enters the
// journal, so a test can compare the journal with the operation's own calls alone.
void arrange(FakeApp& app, const ModeState& state) {
    if (state.main) app.windows.put("main", *state.main);
    app.windows.put("mini", state.mini);
    app.windows.put("entry", state.entry);
    app.tray.enabled["open_mini"] = state.open_mini_enabled;
}

// The reverse of arrange. It asks contains before indexing main, because operator[] would insert a
// missing window and a closed main would then read as hidden.
ModeState observe(FakeApp& app) {
    ModeState state;
    if (app.windows.windows.contains("main")) state.main = app.windows.windows["main"].visible;
    state.mini = app.windows.windows["mini"].visible;
    state.entry = app.windows.windows["entry"].visible;
    state.open_mini_enabled = app.tray.enabled["open_mini"];
    return state;
}

struct ModeCase {
    const char* name;
    ModeState before;
    // Takes only the app handle; the mode's other arguments are already bound in the kEnter
    // functions below.
    std::function<commands::TextResult<void>(AppHandle&)> enter;
    ModeState after;
    // The windows that must have received "on_window_show".
    std::vector<std::string> shown;
};

const ModeState kStart{true, false, false, true};
const ModeState kFull{true, false, false, true};
// Mini mode has no main window at all: main is closed, not hidden. Expanded shows mini, collapsed
// shows entry, and the tray item is disabled in both.
const ModeState kMiniExpanded{std::nullopt, true, false, false};
const ModeState kMiniCollapsed{std::nullopt, false, true, false};

const auto kEnterFull = [](AppHandle& app) { return open_main_mode(app, std::nullopt, std::nullopt); };
const auto kEnterExpanded = [](AppHandle& app) { return open_mini_mode(app, true, std::nullopt); };
const auto kEnterCollapsed = [](AppHandle& app) { return open_mini_mode(app, false, std::nullopt); };

TEST(WindowModes, EveryEntryIntoAModeLeavesTheWindowsAndTrayAsTheModeTableSays) {
    const std::vector<ModeCase> cases = {
        {"start to mini expanded", kStart, kEnterExpanded, kMiniExpanded, {"mini"}},
        {"start to mini collapsed", kStart, kEnterCollapsed, kMiniCollapsed, {"entry"}},
        {"mini expanded to full", kMiniExpanded, kEnterFull, kFull, {"main"}},
        {"mini collapsed to full", kMiniCollapsed, kEnterFull, kFull, {"main"}},
        {"mini expanded to collapsed", kMiniExpanded, kEnterCollapsed, kMiniCollapsed, {"entry"}},
        {"mini twice keeps open_mini disabled", kMiniExpanded, kEnterExpanded, kMiniExpanded, {"mini"}},
        {"full again re-shows main", kFull, kEnterFull, kFull, {"main"}},
        {"hidden main is shown", ModeState{false, true, true, false}, kEnterFull, kFull, {"main"}},
        {"every window visible, to mini", ModeState{true, true, true, true}, kEnterExpanded, kMiniExpanded, {"mini"}},
    };
    // Each case gets its own FakeApp, so windows and journal entries from one row cannot leak into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        arrange(app, c.before);
        ASSERT_TRUE(c.enter(app.handle));
        EXPECT_EQ(observe(app), c.after);
        std::vector<std::string> shown;
        for (const auto& call : app.journal.calls) {
            // Cuts the window label out of the journal text. In "emit mini on_window_show null"
            // the label starts at 5, after "emit ", and the next space is at 9, so substr(5, 4)
            // gives "mini".
            if (call.ends_with(" on_window_show null")) shown.push_back(call.substr(5, call.find(' ', 5) - 5));
        }
        EXPECT_EQ(shown, c.shown);
        // Only the main window takes the keyboard focus; the small ones float beside other work.
        std::vector<std::string> focused;
        for (const auto& call : app.journal.calls) {
            if (call.starts_with("focus ")) focused.push_back(call.substr(6));
        }
        // Tests whether main exists after the change, not its visibility. In the table main is
        // either shown or closed afterwards, so full mode expects one focus call and mini mode
        // none.
        EXPECT_EQ(focused, c.after.main ? std::vector<std::string>{"main"} : std::vector<std::string>{});
    }
}

TEST(WindowModes, ShowingTheCurrentModeBringsBackWhatTheModeShows) {
    struct Case {
        const char* name;
        ModeState before;
        ModeState after;
    };
    // The existence of main decides the mode: a hidden main still means full mode and is shown
    // again. Without main, a visible mini stays expanded, and when both small windows are hidden
    // the entry window comes back.
    const Case cases[] = {
        {"full", kFull, kFull},
        {"full, main minimized away or hidden", ModeState{false, false, false, true}, kFull},
        {"mini expanded", kMiniExpanded, kMiniExpanded},
        {"mini collapsed", kMiniCollapsed, kMiniCollapsed},
        {"mini, both small windows hidden by a close request", ModeState{std::nullopt, false, false, false},
         kMiniCollapsed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        arrange(app, c.before);
        ASSERT_TRUE(show_current_mode(app.handle));
        EXPECT_EQ(observe(app), c.after);
    }
}

TEST(WindowModes, FullModeCreatesMainAtTheProjectRouteOnlyForAProjectIdAndOnlyWhenMainIsClosed) {
    struct Case {
        const char* name;
        bool main_exists;
        std::optional<std::string> project_id;
        std::optional<std::string> created_route;  // nullopt: nothing created
    };
    // The id with a query is 60 letters plus the four characters "?x=1", 64 in all, so it passes a
    // length check and is refused only for its characters. A refused id is not an error: the
    // window is created at "/". When main exists, even a valid id creates nothing.
    const std::vector<Case> cases = {
        {"no id", false, std::nullopt, "/"},
        {"valid id", false, kProjectId, "/project/" + kProjectId},
        {"upper-case digits", false, std::string(64, 'A'), "/"},
        {"63 digits", false, std::string(63, 'a'), "/"},
        {"65 digits", false, std::string(65, 'a'), "/"},
        {"a path", false, "../../etc/passwd", "/"},
        {"id with a query", false, std::string(60, 'a') + "?x=1", "/"},
        {"empty id", false, "", "/"},
        {"main exists", true, kProjectId, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        // This state has no main window, so main exists only in the case that adds it on the next
        // line.
        arrange(app, kMiniExpanded);
        if (c.main_exists) app.windows.put("main", true);
        ASSERT_TRUE(open_main_mode(app.handle, c.project_id, std::nullopt));
        std::vector<std::string> creations;
        for (const auto& call : app.journal.calls) {
            if (call.starts_with("create ")) creations.push_back(call);
        }
        if (c.created_route)
            EXPECT_THAT(creations, ElementsAre("create main " + *c.created_route));
        else
            EXPECT_TRUE(creations.empty());
    }
}

TEST(WindowModes, MiniModeSendsTheProjectIdToMiniOnlyWhenOneIsGiven) {
    FakeApp app;
    arrange(app, kStart);
    ASSERT_TRUE(open_mini_mode(app.handle, true, "some project"));
    // The payload is JSON, hence the inner quotes. "some project" is no valid project id, yet it
    // arrives unchanged, so mini mode does not apply the check that full mode makes for its route.
    EXPECT_THAT(app.journal.calls, ::testing::Contains("emit mini change_router \"some project\""));

    FakeApp without;
    arrange(without, kStart);
    ASSERT_TRUE(open_mini_mode(without.handle, true, std::nullopt));
    for (const auto& call : without.journal.calls)
        EXPECT_FALSE(call.find("change_router") != std::string::npos) << call;
}

TEST(WindowModes, MiniModeWithoutMainSkipsTheClose) {
    FakeApp app;
    arrange(app, kMiniCollapsed);
    ASSERT_TRUE(open_mini_mode(app.handle, true, std::nullopt));
    // The full list pins the order: mini is shown before entry is hidden, so a window stays on
    // screen throughout, and the tray changes last. After "has main" finds nothing there is no
    // close call, and mini gets its event without a focus call.
    EXPECT_THAT(app.journal.calls,
                ElementsAre("has main", "has mini", "is minimized mini", "is visible mini", "show mini",
                            "emit mini on_window_show null", "has entry", "is visible entry", "hide entry", "has mini",
                            "tray open_mini disabled"));
}

TEST(WindowModes, ShowingRestoresAMinimizedWindowAndHidingAHiddenOneDoesNothing) {
    struct Case {
        const char* name;
        // Each row gives these in this order; visible and minimized count only when exists is
        // true. A window can be both visible and minimized, as in the first case.
        bool exists, visible, minimized, show;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"minimized and visible",
         true,
         true,
         true,
         true,
         {"has w", "is minimized w", "unminimize w", "is visible w", "focus w", "emit w on_window_show null"}},
        {"hidden",
         true,
         false,
         false,
         true,
         {"has w", "is minimized w", "is visible w", "show w", "focus w", "emit w on_window_show null"}},
        {"already shown is shown again",
         true,
         true,
         false,
         true,
         {"has w", "is minimized w", "is visible w", "focus w", "emit w on_window_show null"}},
        {"hide a visible window", true, true, false, false, {"has w", "is visible w", "hide w"}},
        {"hide a hidden window", true, false, false, false, {"has w", "is visible w"}},
        {"show a missing window", false, false, false, true, {"has w"}},
        {"hide a missing window", false, false, false, false, {"has w"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        if (c.exists) app.windows.put("w", c.visible, c.minimized);
        // A missing window is a success, not an error: the call asks "has w" and stops there.
        ASSERT_TRUE(set_window_shown(app.windows, "w", c.show));
        EXPECT_EQ(app.journal.calls, c.calls);
    }
}

// Runs `operation` once to count its fallible steps, then again with each step failing in turn:
// the answer is that step's error, and the journal ends at it.
void expect_stops_at_each_failure(const ModeState& before,
                                  const std::function<commands::TextResult<void>(AppHandle&)>& operation) {
    // This run without failures supplies both the number of steps to try and the journal that the
    // failing runs are compared with.
    FakeApp clean;
    arrange(clean, before);
    ASSERT_TRUE(operation(clean.handle));
    const std::size_t steps = clean.journal.fallible_count();
    // Guards against an empty proof: with no fallible steps the loop below would not run and the
    // test would pass unchecked.
    ASSERT_GT(steps, 3u);
    for (std::size_t failing = 0; failing < steps; ++failing) {
        SCOPED_TRACE("failing step " + std::to_string(failing));
        FakeApp app;
        arrange(app, before);
        // Set after arrange, so that the failure can only hit a step of the operation. The index
        // is zero-based: fail_at 2 lets two fallible steps succeed and fails the third.
        app.journal.fail_at = failing;
        const auto result = operation(app.handle);
        ASSERT_FALSE(result);
        ASSERT_FALSE(app.journal.calls.empty());
        // The failing call is journaled before its error returns, so the last entry names it. Any
        // further call, fallible or not, would replace that entry and break the match.
        EXPECT_EQ(result.error(), "injected failure: " + app.journal.calls.back());
        EXPECT_EQ(app.journal.fallible_count(), failing + 1) << "went on after the failure";
        // Everything up to the failure happened exactly as in the clean run.
        EXPECT_TRUE(std::equal(app.journal.calls.begin(), app.journal.calls.end(), clean.journal.calls.begin()));
    }
}

TEST(WindowModes, AFailureAtAnyStepEndsTheModeChangeWithThatError) {
    {
        SCOPED_TRACE("full mode from mini");
        // A valid id and setup arguments are both given, so the main window is created with a
        // project route and a startup script while the failures are injected.
        expect_stops_at_each_failure(
            kMiniExpanded, [](AppHandle& app) { return open_main_mode(app, kProjectId, "create_project /x"); });
    }
    {
        SCOPED_TRACE("mini mode from full, with a project");
        // Main is open, entry is shown and mini is hidden, so the change has to close, show and
        // hide a window, and the project id adds the change_router event.
        expect_stops_at_each_failure(ModeState{true, false, true, true},
                                     [](AppHandle& app) { return open_mini_mode(app, true, kProjectId); });
    }
}

TEST(WindowModes, TheMainWindowIsBuiltAsConfiguredWithTheSetupArgumentsInItsStartupScript) {
    FakeApp app;
    // The text passed is create_project C:\a "b" 'c'. In the script below the backslash is doubled
    // and the double quotes are escaped, while single quotes stay as they are because the literal
    // is double-quoted.
    ASSERT_TRUE(create_main_window(app.windows, std::nullopt, "create_project C:\\a \"b\" 'c'"));
    const WindowSettings& main = app.windows.windows.at("main").settings;
    EXPECT_EQ(main.route, "/");
    // The opening size equals the minimum size, so the user can enlarge the window but not shrink
    // it below its first size.
    EXPECT_EQ(main.size, (WindowSize{990, 600}));
    EXPECT_EQ(main.min_size, (WindowSize{990, 600}));
    EXPECT_FALSE(main.decorations);
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.visible);
    EXPECT_FALSE(main.transparent);
    EXPECT_FALSE(main.skip_taskbar);
    EXPECT_EQ(main.title, "Tembrivol Lite");
    EXPECT_THAT(main.startup_scripts,
                ElementsAre(R"(sessionStorage.setItem('setup_args', "create_project C:\\a \"b\" 'c'"))"));

    FakeApp without;
    ASSERT_TRUE(create_main_window(without.windows, std::nullopt, std::nullopt));
    // Without setup arguments no script is added at all, so the page finds no new setup_args entry
    // rather than an empty one.
    EXPECT_TRUE(without.windows.windows.at("main").settings.startup_scripts.empty());
}

TEST(WindowModes, TheStartupScriptCarriesEveryTextUnchangedAsAJsonLiteral) {
    // The NUL text needs its explicit length of 19 (17 characters, the NUL and "1"), since a plain
    // C string would end at the NUL. Its literal is split because "\01" would be read as one octal
    // escape.
    const std::vector<std::string> texts = {
        "create_project /home/a b/c",
        "create_project C:\\\\server\\share\\",
        std::string("nul before digit \0"
                    "1",
                    19),
        "line\nbreak\rand\ttab",
        "\xe2\x80\xa8 line separator, \xe6\x96\x87\xe4\xbb\xb6 and </script>",
        "quotes ' \" ` ${x}",
    };
    for (const auto& text : texts) {
        const std::string script = setup_args_script(text);
        const std::string prefix = "sessionStorage.setItem('setup_args', ";
        ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(")")) << script;
        // Keeps what lies between the prefix and the closing parenthesis; the final 1 taken off is
        // that parenthesis.
        const std::string literal = script.substr(prefix.size(), script.size() - prefix.size() - 1);
        // Only printable ASCII may appear, so line breaks, U+2028 and other non-ASCII text must be
        // escaped. The unsigned type matters: as a signed char, a byte such as 0xe2 would be
        // negative.
        for (unsigned char c : literal) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << script;
        EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), text);
    }
    // Bytes that are not UTF-8 cannot reach a page; they arrive replaced, never as broken script.
    EXPECT_EQ(setup_args_script("a\xff"), "sessionStorage.setItem('setup_args', \"a\\ufffd\")");
}

TEST(WindowModes, TheTrayItemOpenMiniIsEnabledExactlyOutsideMiniMode) {
    FakeApp app;
    // The flag says whether mini mode is active, so true disables the item and false enables it.
    ASSERT_TRUE(update_tray_mode(app.tray, true));
    EXPECT_FALSE(app.tray.enabled["open_mini"]);
    ASSERT_TRUE(update_tray_mode(app.tray, false));
    EXPECT_TRUE(app.tray.enabled["open_mini"]);
    EXPECT_THAT(app.journal.calls, ElementsAre("tray open_mini disabled", "tray open_mini enabled"));
}

}  // namespace
}  // namespace tembrivol::shell
