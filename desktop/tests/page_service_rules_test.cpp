// The rules of the page services that need no system: path texts, accelerators, the addresses the
// opener accepts, and which windows a page may open.

#include <gtest/gtest.h>

#include "services/accelerator.hpp"
#include "services/app_info_service.hpp"
#include "services/opener_service.hpp"
#include "services/path_service.hpp"
#include "services/shortcut_service.hpp"
#include "services/window_service.hpp"
#include "support/plugin_call.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::services {
namespace {

using nlohmann::json;
using shell::test::call_plugin;

// Paths are handled as text here: a trailing slash is ignored, and repeated slashes inside the
// parent are kept.
TEST(PathRules, ParentLastComponentAndJoin) {
    struct Case {
        std::string path, parent, last;
    };
    for (const auto& c : std::vector<Case>{
             {"/home/me/plan", "/home/me", "plan"},
             {"/home/me/plan/", "/home/me", "plan"},
             {"/plan", "/", "plan"},
             {"/", "", ""},
             {"plan", "", "plan"},
             {"a/b", "a", "b"},
             {"/home//me//plan", "/home//me", "plan"},
             {"", "", ""},
         }) {
        // For "/home//me//plan" the slashes right before the last component are dropped together,
        // giving "/home//me" and "plan". The root has neither parent nor last component, while
        // "plan" has no parent but is its own last component.
        EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
        EXPECT_EQ(last_component(c.path), c.last) << c.path;
    }
    // A separator is added where none is present, so "/" and "plan" give "/plan" and not "//plan".
    // An absolute part discards what stood before it, and an empty first part adds no leading
    // slash.
    EXPECT_EQ(join_paths({"/home/me", "plan"}), "/home/me/plan");
    EXPECT_EQ(join_paths({"/", "plan"}), "/plan");
    EXPECT_EQ(join_paths({"/home/me/", "plan", "a.txt"}), "/home/me/plan/a.txt");
    EXPECT_EQ(join_paths({"/home/me", "/etc"}), "/etc");
    EXPECT_EQ(join_paths({"", "plan"}), "plan");

    // The same rules are then reached through the service, where arguments arrive as JSON and
    // answers come back under "ok" or "err".
    auto service = make_path_service({"/data", "/opt/app", "/home/me/Downloads"});
    EXPECT_EQ(call_plugin(*service, "join", {{"paths", {"/a", "b"}}}), json({{"ok", "/a/b"}}));
    EXPECT_EQ(call_plugin(*service, "download_dir"), json({{"ok", "/home/me/Downloads"}}));
    EXPECT_EQ(call_plugin(*service, "is_absolute", {{"path", "a/b"}}), json({{"ok", false}}));
    // One element that is not a text makes the whole call fail; it is neither skipped nor
    // converted.
    EXPECT_TRUE(call_plugin(*service, "join", {{"paths", {"/a", 1}}}).contains("err"));
    EXPECT_EQ(call_plugin(*make_os_service(), "platform"), json({{"ok", "linux"}}));
    // The version is compared literally, so this expectation has to change together with the
    // application's version.
    EXPECT_EQ(call_plugin(*make_app_service(), "version"), json({{"ok", "1.0.67"}}));
}

TEST(AcceleratorRules, TheRecordersTextsBecomeTheToolkitsForm) {
    const std::pair<const char*, const char*> good[] = {
        {"Ctrl+Shift+S", "<Control><Shift>s"},
        {"Command+Shift+N", "<Super><Shift>n"},
        {"Ctrl+Option+1", "<Control><Alt>1"},
        {"ctrl+alt+f5", "<Control><Alt>F5"},
        {"Shift+ARROWUP", "<Shift>Up"},
        {"Ctrl+SPACE", "<Control>space"},
        {"F12", "F12"},
    };
    // Names are matched without regard to case: "ctrl+alt+f5" becomes "<Control><Alt>F5" and
    // "ARROWUP" becomes "Up". A letter key comes out in lower case even when Shift is among the
    // modifiers.
    for (const auto& [text, x11] : good) EXPECT_EQ(x11_accelerator(text), x11) << text;
    // A text needs exactly one key, standing last: "Ctrl+Shift" has none and "Ctrl+S+T" has two.
    // F0 and F25 lie outside the accepted function keys, and a trailing space is not trimmed.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Shift", "Ctrl++S", "Ctrl+S+T", "Hyper+S", "Ctrl+F25", "Ctrl+F0",
                            "Ctrl+ß", "Ctrl+Shift+S "}) {
        const auto parsed = x11_accelerator(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_TRUE(parsed.error().starts_with("AcceleratorParseError")) << parsed.error();
    }
}

// Takes the place of the system's shortcut grabs. It keeps the callbacks under the toolkit's text,
// so a test can both count the grabs and play a key press by calling one.
class RecordingShortcuts final : public ShortcutHost {
public:
    std::map<std::string, std::function<void()>> grabbed;
    commands::TextResult<void> grab(const std::string& accelerator, std::function<void()> on_press) override {
        grabbed[accelerator] = std::move(on_press);
        return {};
    }
    void release(const std::string& accelerator) override { grabbed.erase(accelerator); }
};

// Two spellings are in play: the host is asked for the toolkit's form, while the page hears back
// the text it registered. The window label given with the call decides who receives the event.
TEST(ShortcutRules, APressReachesTheRegisteringWindowWithTheTextItRegistered) {
    shell::test::Journal journal;
    shell::test::FakeWindows windows(journal);
    RecordingShortcuts host;
    auto service = make_shortcut_service(host, windows);
    EXPECT_EQ(call_plugin(*service, "register", {{"accelerator", "Ctrl+Shift+S"}}, "entry"), json({{"ok", nullptr}}));
    // The trailing plus leaves the text without a key. Parsing fails before the host is asked,
    // which is why the count of grabs below stays at one.
    const json failed = call_plugin(*service, "register", {{"accelerator", "Ctrl+Shift+"}}, "entry");
    ASSERT_TRUE(failed.contains("err"));
    EXPECT_NE(failed["err"].get<std::string>().find("AcceleratorParseError"), std::string::npos);
    ASSERT_EQ(host.grabbed.size(), 1u);
    // Asking parses the text the same way and grabs nothing.
    EXPECT_EQ(call_plugin(*service, "is_registered", {{"accelerator", "Ctrl+Shift+S"}}), json({{"ok", true}}));
    EXPECT_EQ(call_plugin(*service, "is_registered", {{"accelerator", "Ctrl+Alt+S"}}), json({{"ok", false}}));
    const json unparsed = call_plugin(*service, "is_registered", {{"accelerator", "Ctrl+S+T"}});
    ASSERT_TRUE(unparsed.contains("err"));
    EXPECT_NE(unparsed["err"].get<std::string>().find("AcceleratorParseError"), std::string::npos);
    ASSERT_EQ(host.grabbed.size(), 1u);
    // at() throws if nothing was grabbed under the translated text, so this line also checks the
    // key that was handed to the host.
    host.grabbed.at("<Control><Shift>s")();
    EXPECT_EQ(journal.calls,
              std::vector<std::string>{R"(emit entry tembrivol://global-shortcut {"accelerator":"Ctrl+Shift+S"})"});
    // Releasing goes through the host, which empties the map; a service that merely forgot its own
    // list would leave the grab in place.
    EXPECT_EQ(call_plugin(*service, "unregister_all"), json({{"ok", nullptr}}));
    EXPECT_TRUE(host.grabbed.empty());
}

// The check looks at the whole address: a valid start does not help when a line break follows, and
// a leading space is enough to refuse it. The scheme is matched in lower case.
TEST(OpenerRules, OnlyTheAllowedKindsOfAddressOpen) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/signin?view=sign_up", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:12345", true},
        {"https://", false},
        {"https://x", false},  // the pattern wants more after the first word character
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},
        {"https://example.com/\nsecond line", false},
        {"https://-example.com", false},
        {" https://example.com", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(is_openable_address(url), allowed) << url;

    // The list is declared before the service because the callback holds a reference to it and has
    // to find it alive.
    std::vector<std::string> opened;
    auto service = make_opener_service([&](const std::string& url) -> commands::TextResult<void> {
        opened.push_back(url);
        return {};
    });
    // A space inside the address is accepted and handed on unchanged, neither escaped nor cut.
    EXPECT_EQ(call_plugin(*service, "open_url", {{"url", "https://example.com/a b"}}), json({{"ok", nullptr}}));
    EXPECT_TRUE(call_plugin(*service, "open_url", {{"url", "file:///etc/passwd"}}).contains("err"));
    // Just one address arrived, so the refused one never got as far as the opener callback.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a b"});
}

// Writes each change to a window into the shared journal, so tests can compare the exact steps and
// their order. The queries answer fixed values and leave no trace there.
class RecordingControls final : public WindowControls {
public:
    explicit RecordingControls(shell::test::Journal& journal) : journal_(journal) {}
    // Set by the test alone: maximize() and unmaximize() record a step but do not change it.
    bool maximized = false;
    std::vector<std::string> labels() override { return {"entry", "main"}; }
    commands::TextResult<void> minimize(const std::string& l) override { return journal_.step("minimize " + l); }
    commands::TextResult<bool> is_maximized(const std::string&) override { return maximized; }
    commands::TextResult<void> maximize(const std::string& l) override { return journal_.step("maximize " + l); }
    commands::TextResult<void> unmaximize(const std::string& l) override { return journal_.step("unmaximize " + l); }
    commands::TextResult<void> set_always_on_top(const std::string& l, bool on) override {
        return journal_.step("on top " + l + (on ? " yes" : " no"));
    }
    commands::TextResult<void> start_dragging(const std::string& l) override { return journal_.step("drag " + l); }
    commands::TextResult<void> set_close_intercepted(const std::string& l, bool on) override {
        return journal_.step("intercept " + l + (on ? " yes" : " no"));
    }
    commands::TextResult<WindowPosition> outer_position(const std::string&) override {
        return WindowPosition{1654, 190};
    }
    // Each rectangle becomes "x,y,widthxheight" after the label, for example "region mini
    // 10,10,280x680". An empty list leaves just "region entry", so a call with no rectangles still
    // shows in the journal.
    commands::TextResult<void> set_drawn_region(const std::string& l, const std::vector<WindowRect>& rects) override {
        std::string step = "region " + l;
        for (const auto& r : rects) {
            step += " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "x" +
                    std::to_string(r.height);
        }
        return journal_.step(step);
    }

private:
    shell::test::Journal& journal_;
};

TEST(WindowRules, PagesOpenWindowsOfTheApplicationOnlyAndToggleTheMaximisedState) {
    shell::test::Journal journal;
    shell::test::FakeWindows windows(journal);
    RecordingControls controls(journal);
    auto service = make_window_service(windows, controls);
    const std::string compare = "compare-commit-1700000000000";
    // No height is given, so the expected 900 by 600 shows the default of 600 for a missing one.
    // The width and both minimum sizes are taken from the call.
    EXPECT_EQ(call_plugin(*service, "create",
                          {{"label", compare},
                           {"url", "/compare-commit?project_id=a&source=b&target=c"},
                           {"title", "Compare commits"},
                           {"width", 900},
                           {"minWidth", 900},
                           {"minHeight", 400}}),
              json({{"ok", nullptr}}));
    const auto& made = windows.windows.at(compare).settings;
    EXPECT_EQ(made.size, (shell::WindowSize{900, 600}));
    EXPECT_EQ(made.min_size, (shell::WindowSize{900, 400}));
    // A page address has to be a path with a single leading slash. "//example.com/x" starts with
    // one too, but a browser reads it as another host, and "compare-commit" lacks the slash.
    for (const char* url : {"https://example.com/", "//example.com/x", "compare-commit", "javascript:alert(1)"}) {
        EXPECT_TRUE(call_plugin(*service, "create", {{"label", "other"}, {"url", url}}).contains("err")) << url;
    }
    // A width of 100000 is answered with an error and not reduced to a size that fits.
    EXPECT_TRUE(call_plugin(*service, "create", {{"label", "big"}, {"url", "/"}, {"width", 100000}}).contains("err"));
    // The refused addresses were tried under the label "other", so no window may exist by that
    // name.
    EXPECT_FALSE(windows.windows.contains("other"));

    // Drops the steps of the window creation so that the comparison below sees just the control
    // calls.
    journal.calls.clear();
    call_plugin(*service, "toggle_maximize", {{"label", "main"}});
    // The recording controls do not follow their own calls, so the state is switched by hand to
    // make the second toggle take the other branch.
    controls.maximized = true;
    call_plugin(*service, "toggle_maximize", {{"label", "main"}});
    call_plugin(*service, "set_close_intercepted", {{"label", "main"}, {"intercepted", true}});
    // The call names a window but gives no value for the new state. It fails, and the journal
    // below holds no "on top" step, so the window was not touched.
    EXPECT_TRUE(call_plugin(*service, "set_always_on_top", {{"label", "mini"}}).contains("err"));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"maximize main", "unmaximize main", "intercept main yes"}));
    EXPECT_EQ(call_plugin(*service, "list"), json({{"ok", {"entry", "main"}}}));
}

TEST(WindowRules, SmallWindowsReportWhereTheyAreAndWhatTheirPagesDraw) {
    shell::test::Journal journal;
    shell::test::FakeWindows windows(journal);
    RecordingControls controls(journal);
    auto service = make_window_service(windows, controls);
    EXPECT_EQ(call_plugin(*service, "outer_position", {{"label", "mini"}}), json({{"ok", {{"x", 1654}, {"y", 190}}}}));

    const json frame = {{"x", 10}, {"y", 10}, {"width", 280}, {"height", 680}};
    EXPECT_EQ(call_plugin(*service, "set_drawn_region", {{"label", "mini"}, {"rects", {frame}}}),
              json({{"ok", nullptr}}));
    // An empty list of rectangles is valid and is passed on to the window, unlike a missing list.
    EXPECT_EQ(call_plugin(*service, "set_drawn_region", {{"label", "entry"}, {"rects", json::array()}}),
              json({{"ok", nullptr}}));
    // Anything but a short list of whole-number rectangles is refused before the window is touched.
    const std::vector<json> refused = {
        json::object(),
        {{"rects", frame}},
        {{"rects", {{{"x", 1}, {"y", 1}, {"width", 2}}}}},
        {{"rects", {{{"x", 1}, {"y", 1}, {"width", -2}, {"height", 2}}}}},
        {{"rects", {{{"x", 1.5}, {"y", 1}, {"width", 2}, {"height", 2}}}}},
        {{"rects", json::array()}},
    };
    // The rows differ from a valid call in one respect each: no list, an object in place of the
    // list, no height, a negative width, a fraction, and too many entries.
    for (std::size_t i = 0; i < refused.size(); ++i) {
        json args = refused[i];
        args["label"] = "mini";
        // The last row is filled here, with 65 copies of a rectangle that was accepted above; the
        // number of entries is the one thing wrong with it.
        if (i == refused.size() - 1) args["rects"] = std::vector<json>(65, frame);
        EXPECT_TRUE(call_plugin(*service, "set_drawn_region", args).contains("err")) << args.dump();
    }
    // Two steps and no more: had one of the refused lists reached the controls, a further "region
    // mini" step would stand here.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"region mini 10,10,280x680", "region entry"}));
}

}  // namespace
}  // namespace tembrivol::services
