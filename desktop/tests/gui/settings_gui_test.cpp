// The Settings and About dialogs as people meet them: the real application on a temporary home with
// real projects, the dialogs opened from the user menu and driven through the page (clicks, keys,
// choices), with the shell's save dialog answered by the test hook. Each test checks what reached
// the disk, the shortcut service or the command layer, not only what the page shows.

#include <signal.h>
#include <sys/wait.h>

#include <deque>

#include "gui/real_application_fixture.hpp"
#include "services/autostart_service.hpp"
#include "support/temp_dir.hpp"

// After the test framework: X11's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the Settings and About dialogs with scripts run in the main page and checks what each
// action leaves behind. These helpers are handed to the fixture, whose page and eventually calls
// run the scripts. A test registers its projects, then calls launch, opens a dialog from the user
// menu, acts in it and closes it. The order matters for shortcuts: they are released while the
// Settings dialog is open and registered again by the entry window once it has closed. Effects
// outside the page arrive later, so most of them are polled for with wait_until.
constexpr const char* kPageHelpers = R"(
    const checkbox = (text) => [...(dialog() ?? document).querySelectorAll('label')].find((l) => l.textContent.trim() === text)?.querySelector('[role=checkbox]');
    const byLabel = (label) => dialog()?.querySelector(`[aria-label="${label}"]`);
    // The shortcut fields are drawn once the stored shortcuts have been read, after the dialog itself.
    const shortcutField = async (label) => {
        for (let i = 0; i < 100 && !byLabel(label); i++) await settle();
        return byLabel(label);
    };
    const choose = (select, value) => {
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
        select.dispatchEvent(new Event('change', {bubbles: true}));
    };
    const keyDown = (target, init) =>
        target.dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init}));
    const openFromUserMenu = async (item) => {
        const trigger = document.querySelector('button[aria-label=user]');
        if (!trigger) throw new Error('no user menu');
        keyDown(trigger, {key: 'Enter', code: 'Enter'});
        for (let i = 0; i < 40 && !button(document, item); i++) await settle();
        click(document, item);
        for (let i = 0; i < 40 && !dialog(); i++) await settle();
    };
)";

struct Texts {
    std::string language;
    std::string settings;
    std::string about;
    std::string about_title;
    std::string heading;
    std::string shortcut_taken;
    std::string about_body;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

// Whether another X client holds this key combination: a grab of it from a connection of our own
// is refused then (BadAccess). Main thread only: the error handler is the process's.
bool held_by_another_client(KeySym key, unsigned modifiers) {
    // A connection of its own makes this a separate X client, so a grab held by this very process
    // counts as another client's too. Without a display the answer is false.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // Xlib takes a plain function as its handler, so the lambda can capture nothing and the result
    // has to be static. It is reset because an earlier call may have left it true.
    static bool refused = false;
    refused = false;
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess) refused = true;
        return 0;
    });
    const KeyCode code = XKeysymToKeycode(display, key);
    XGrabKey(display, code, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    // Xlib reports errors late. The sync waits until the server has processed the grab, so a
    // refusal has reached the handler before the flag is read.
    XSync(display, False);
    // A grab that succeeded is given back at once, or the probe itself would keep the combination
    // from the program under test.
    if (!refused) XUngrabKey(display, code, modifiers, DefaultRootWindow(display));
    // A second sync before the old handler returns, so that an error from the release still lands
    // in the handler above and not in the process's own, which by default ends the program.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return refused;
}

const Texts kEnglish{"en-US",   "Settings", "About", "Tembrivol 1.0.67", "My Projects", "Shortcut already in use",
                     "https://"};
const Texts kChinese{"zh-CN", "设置", "关于", "当前版本 1.0.67", "我的项目", "快捷键已被占用", "特别鸣谢早期体验"};

class SettingsGuiTest : public SharedDataGuiTest {
protected:
    SettingsGuiTest() { page_helpers = kPageHelpers; }

    // Writes the language before the start, so that the pages read it as they load, and returns
    // when the project list is drawn, empty or not. It uses fatal assertions, which leave only
    // this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void launch(const Texts& texts = kEnglish) {
        karvo::test::write_file(app_data / ".settings.dat", json({{"language", texts.language}}).dump());
        start();
        dialogs().answer_requests_with([this](const services::FileDialogRequest&) -> std::optional<std::string> {
            // With nothing queued, a dialog counts as cancelled. A test must therefore push its
            // answer before the click that opens the dialog.
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        wait_for_page("main");
        wait_for_page("entry");
        ASSERT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true),
                  true);
    }

    // The menu item and the heading are separate because they can differ: "About" opens a dialog
    // headed "Tembrivol 1.0.67". Waiting for the heading keeps later scripts from running before
    // the dialog is drawn.
    void open_dialog(const std::string& item, const std::string& title) {
        EXPECT_EQ(page("await openFromUserMenu(item); return null;", {{"item", item}}), json());
        ASSERT_EQ(eventually("return dialog()?.querySelector('h2')?.textContent ?? null;", title), json(title));
    }

    void close_dialog() {
        EXPECT_EQ(page("click(dialog(), 'close'); return null;"), json());
        EXPECT_EQ(eventually("return dialog() === null;", true), true);
    }

    // Reads the setting from the file on disk, not through the store service, so it shows what has
    // really been saved. A missing file, text that does not parse and an absent key all give null.
    json stored(const std::string& key) {
        std::error_code ec;
        if (!fs::exists(app_data / ".settings.dat", ec)) return json();
        const json settings = json::parse(karvo::test::read_file(app_data / ".settings.dat"), nullptr, false);
        return settings.is_object() && settings.contains(key) ? settings[key] : json();
    }

    // Gives the whole answer, such as {"ok": true}, and not a plain bool. An error or a missing
    // answer thus equals neither {"ok": true} nor {"ok": false}, and cannot pass for "not
    // registered".
    json is_registered(const std::string& accelerator) {
        return call("entry", "plugin:global-shortcut|is_registered", {{"accelerator", accelerator}}).value_or(json());
    }

    // Presses the keys down in order and lets them go in reverse, as a person holds a combination.
    static void press_keys(std::initializer_list<KeySym> keys) {
        // The keys go through the X server, where they can trigger a global grab. The page's
        // keyDown only sends an event inside the page and reaches no grab.
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        for (KeySym key : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
        }
        XFlush(display);
    }

    // Answers for coming file dialogs, used from the front, one for each request. A nullopt in the
    // queue stands for a cancelled dialog.
    std::deque<std::optional<std::string>> answers;
};

class SettingsLanguagesGuiTest : public SettingsGuiTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(SettingsLanguagesGuiTest, BothDialogsOpenFromTheUserMenuInTheStoredLanguage) {
    const Texts& texts = GetParam();
    register_project(temp / "work/alpha", "Alpha");
    ASSERT_NO_FATAL_FAILURE(launch(texts));
    ASSERT_NO_FATAL_FAILURE(open_dialog(texts.settings, texts.settings));
    // The log level is shown once the command layer answered it.
    const auto level = app_bodies.get_log_level();
    ASSERT_TRUE(level) << level.error();
    // The select is polled because it gets its value after the dialog has appeared. The expected
    // level comes from the command layer, so the test does not depend on a particular default.
    EXPECT_EQ(eventually("return dialog().querySelector('select.log-level')?.value ?? null;", *level), *level);
    EXPECT_TRUE(save_screenshot("main", "settings-dialog-" + texts.language + ".png"));
    close_dialog();
    ASSERT_NO_FATAL_FAILURE(open_dialog(texts.about, texts.about_title));
    // The web address in English, the thanks in Chinese.
    EXPECT_EQ(
        eventually("return dialog().querySelector('.about-link, .about-thanks')?.textContent.slice(0, 8) ?? null;",
                   texts.about_body),
        json(texts.about_body));
    EXPECT_TRUE(save_screenshot("main", "about-dialog-" + texts.language + ".png"));
    close_dialog();
}

// GoogleTest allows no hyphen in a test name, so the language codes cannot serve as names
// themselves.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsLanguagesGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return info.param.language == "en-US" ? "English" : "Chinese"; });

TEST_F(SettingsGuiTest, ARecordedShortcutIsCheckedStoredAndThenFiresThroughTheShortcutService) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // Waits for the registration at start; otherwise the {"ok": false} expected below could simply
    // mean that nothing had been registered yet.
    ASSERT_TRUE(wait_until([&] {
        return is_registered("Ctrl+Shift+S") == json({{"ok", true}});
    })) << "not registered at start";
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    // Keys pressed in a recorder start nothing while the dialog is open.
    EXPECT_TRUE(wait_until([&] { return is_registered("Ctrl+Shift+S") == json({{"ok", false}}); }));

    // Sends one key press to the "Create Commit" field and lets the page settle ten times, so that
    // the check and the save can finish. It answers the field's text and its error together:
    // Control and Alt with k give "Ctrl+Alt+K" and an empty error.
    const std::string record = R"(
        const input = await shortcutField('Create Commit');
        keyDown(input, {key, code, ctrlKey: true, altKey: alt, shiftKey: shift});
        for (let i = 0; i < 10; i++) await settle();
        return {value: input.value, error: input.closest('.shortcut-recorder').querySelector('[role=alert]').textContent};)";
    EXPECT_EQ(page(record, {{"key", "k"}, {"code", "KeyK"}, {"alt", true}, {"shift", false}}),
              json({{"value", "Ctrl+Alt+K"}, {"error", ""}}));
    EXPECT_EQ(stored("shortcuts"), json({{"create_commit", "Ctrl+Alt+K"}, {"create_project", "Ctrl+Shift+N"}}));
    // The other shortcut's combination is refused with its text and changes nothing.
    EXPECT_EQ(page(record, {{"key", "N"}, {"code", "KeyN"}, {"alt", false}, {"shift", true}}),
              json({{"value", "Ctrl+Alt+K"}, {"error", "Shortcut already in use"}}));
    EXPECT_EQ(stored("shortcuts"), json({{"create_commit", "Ctrl+Alt+K"}, {"create_project", "Ctrl+Shift+N"}}));

    // Closed, the entry window registers the new combination, and pressing it reaches that window.
    close_dialog();
    ASSERT_TRUE(wait_until([&] {
        return is_registered("Ctrl+Alt+K") == json({{"ok", true}});
    })) << "not registered again";
    // The replaced combination must not be registered along with the new one, or both would start
    // the action.
    EXPECT_EQ(is_registered("Ctrl+Shift+S"), json({{"ok", false}}));
    record_events("entry");
    press_keys({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(wait_until([&] { return !events("entry", {"tembrivol://global-shortcut"}).empty(); }, 10s));
    EXPECT_EQ(events("entry", {"tembrivol://global-shortcut"})[0],
              json::array({"tembrivol://global-shortcut", {{"accelerator", "Ctrl+Alt+K"}}}));
}

TEST_F(SettingsGuiTest, AClearedShortcutStaysClearedWhenTheWindowsStartAgain) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page(R"(
        const input = await shortcutField('Create Project');
        click(input.closest('.shortcut-recorder'), 'clear');
        for (let i = 0; i < 10; i++) await settle();
        return input.value;)"),
              json(""));
    close_dialog();
    // A cleared shortcut is stored as an empty string under its key. The key stays in the file,
    // and the other shortcut keeps its value.
    EXPECT_EQ(stored("shortcuts"), json({{"create_commit", "Ctrl+Shift+S"}, {"create_project", ""}}));

    // Every page starts afresh, as at a new start of the program.
    for (const char* label : {"main", "entry"}) {
        ASSERT_NO_FATAL_FAILURE(load_anew(label, "location.reload(); return null;"));
    }
    // The wait comes before the check on Ctrl+Shift+N. Once Ctrl+Shift+S is back, the entry window
    // has registered its shortcuts again, and the absence of the other one means something.
    ASSERT_TRUE(wait_until([&] { return is_registered("Ctrl+Shift+S") == json({{"ok", true}}); }));
    EXPECT_EQ(is_registered("Ctrl+Shift+N"), json({{"ok", false}}));
    EXPECT_EQ(stored("shortcuts"), json({{"create_commit", "Ctrl+Shift+S"}, {"create_project", ""}}));
}

TEST_F(SettingsGuiTest, AClearedShortcutStaysClearedWhenTheProgramStartsAgain) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page(R"(
        const input = await shortcutField('Create Project');
        click(input.closest('.shortcut-recorder'), 'clear');
        for (let i = 0; i < 10; i++) await settle();
        return input.value;)"),
              json(""));
    close_dialog();
    // Closing the dialog makes the entry window register again. Without this wait, that could
    // happen after the release below and leave the grab with this process.
    ASSERT_TRUE(wait_until([&] { return is_registered("Ctrl+Shift+S") == json({{"ok", true}}); }));
    // This program ends: what it grabbed goes with it.
    EXPECT_EQ(call("entry", "plugin:global-shortcut|unregister_all"), json({{"ok", nullptr}}));
    // The combination must be free first, or the probe further down would find this process's grab
    // and take it for the new program's.
    ASSERT_FALSE(held_by_another_client(XK_s, ControlMask | ShiftMask));

    // The real program starts on the same home and data folder (its single instance is its own).
    const std::vector<std::string> argv = {TEMBRIVOL_EXECUTABLE};
    std::vector<char*> args;
    // GLib wants an array of writable pointers that ends in null. The pointers lead into argv,
    // which must stay alive and unchanged until the program has been started.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    // The null environment makes the child inherit this process's own, and with it the temporary
    // home. DO_NOT_REAP_CHILD leaves the exit status to the waitpid below.
    ASSERT_TRUE(
        g_spawn_async(temp.path().c_str(), args.data(), nullptr,
                      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &pid, &error))
        << error->message;
    // Probed five times a second: each probe is a connection to the display of its own.
    auto next_probe = std::chrono::steady_clock::now();
    const bool registered = wait_until(
        [&] {
            // The condition may be asked far more often than five times a second; it answers false
            // without opening a connection until the next probe is due.
            if (std::chrono::steady_clock::now() < next_probe) return false;
            next_probe += 200ms;
            return held_by_another_client(XK_s, ControlMask | ShiftMask);
        },
        60s);
    // Asked while the program still runs, since its grabs vanish when it ends, and after
    // Ctrl+Shift+S was seen, so that it has had its chance to register.
    const bool cleared_one_free = !held_by_another_client(XK_n, ControlMask | ShiftMask);
    // The child is ended and waited for before the results are checked. The expectations below are
    // not fatal, but ending it first also means that the settings are read when it can no longer
    // write them.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    EXPECT_TRUE(registered) << "the restarted program did not register Ctrl+Shift+S";
    EXPECT_TRUE(cleared_one_free) << "the cleared Ctrl+Shift+N came back";
    EXPECT_EQ(stored("shortcuts"), json({{"create_commit", "Ctrl+Shift+S"}, {"create_project", ""}}));
}

TEST_F(SettingsGuiTest, AnAddedIgnoredTypeIsWrittenIntoEveryProjectWhoseFolderExists) {
    const fs::path alpha = temp / "work/alpha";
    const fs::path beta = temp / "work/beta";
    const fs::path gone = temp / "work/gone";
    register_project(alpha, "Alpha");
    register_project(beta, "Beta");
    register_project(gone, "Gone");
    // The folder is removed but its project stays registered, so the list still shows three rows
    // while only two folders can take the rule.
    fs::remove_all(gone);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_EQ(eventually("return document.querySelectorAll('.project-row').length;", 3), 3);
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page(R"(
        const input = dialog().querySelector('.ignored-types-add input');
        type(input, '.PSD');
        keyDown(input, {key: 'Enter', code: 'Enter'});
        for (let i = 0; i < 10; i++) await settle();
        return [...dialog().querySelectorAll('.ignored-type-row')].map((row) => row.textContent);)"),
              json::array({".PSD"}));
    EXPECT_EQ(stored("ignored_file_types"), json::array({".PSD"}));
    for (const fs::path& folder : {alpha, beta}) {
        EXPECT_TRUE(wait_until(
            [&] {
                const auto rules = karvo::test::read_file(folder / ".karvo" / "KARVOIGNORE");
                // The type ".PSD" becomes the rule "*.PSD" with its capitals kept. The leading
                // line break shows that it stands on a line of its own at the end, not joined to
                // an earlier rule.
                return rules.ends_with("\n*.PSD");
            },
            10s))
            << folder;
    }
    // Writing the rule must not bring the removed folder back. This is checked after the other two
    // projects have theirs.
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(SettingsGuiTest, TheLogLevelIsSetAndShownAgain) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    // Setting a select's value from a script fires no event, so choose sends the change event
    // itself; without it the page would not notice the choice.
    EXPECT_EQ(page("choose(dialog().querySelector('select.log-level'), 'debug'); return null;"), json());
    EXPECT_TRUE(wait_until([&] {
        const auto level = app_bodies.get_log_level();
        return level && *level == json("debug");
    }));
    close_dialog();
    // The dialog is opened afresh, so the value shown has to come from the stored level and not
    // from the choice just made.
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(eventually("return dialog().querySelector('select.log-level').value;", "debug"), json("debug"));
}

TEST_F(SettingsGuiTest, LogsAreExportedToTheFolderChosenInTheSaveDialog) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto log_dir = app_bodies.get_log_dir();
    ASSERT_TRUE(log_dir && log_dir->is_string());
    // A file with a known name and text, by which the export can be recognised among whatever the
    // application has logged itself.
    karvo::test::write_file(fs::path(log_dir->get<std::string>()) / "exported-check.log", "a line");
    const fs::path target = temp / "chosen/logs-export";
    answers.push_back(target.string());
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page("click(dialog(), 'Export exception log'); return null;"), json());
    EXPECT_EQ(eventually("return document.querySelector('.toast')?.textContent ?? null;", "Log saved successfully"),
              json("Log saved successfully"));
    // The chosen path becomes a folder that holds the logs under their own names. The file is read
    // after the success message, when the copying is done.
    EXPECT_EQ(karvo::test::read_file(target / "exported-check.log"), "a line");
}

TEST_F(SettingsGuiTest, LaunchAtStartupAddsAndRemovesTheAutostartEntry) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const fs::path entry = services::AutostartEntry::default_location(temp / "config");
    // The entry must be absent at first, or its presence after the click would prove nothing.
    ASSERT_FALSE(fs::exists(entry));
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page("checkbox('Launch at startup').click(); return null;"), json());
    EXPECT_TRUE(wait_until([&] { return fs::exists(entry); }, 10s));
    close_dialog();
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    // The new dialog shows the state only after it has been read, so the attribute is polled. The
    // second click depends on this: it must switch off a box known to be on.
    EXPECT_EQ(eventually("return checkbox('Launch at startup')?.getAttribute('aria-checked') ?? null;", "true"),
              json("true"));
    EXPECT_EQ(page("checkbox('Launch at startup').click(); return null;"), json());
    EXPECT_TRUE(wait_until([&] { return !fs::exists(entry); }, 10s));
}

TEST_F(SettingsGuiTest, ChoosingALanguageChangesTheMainWindowAtOnceAndIsStored) {
    register_project(temp / "work/alpha", "Alpha");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(open_dialog("Settings", "Settings"));
    EXPECT_EQ(page("choose(dialog().querySelector('select.settings-language'), 'zh-CN'); return null;"), json());
    // Both headings are read in one script, so they must be Chinese at the same moment, in the
    // open dialog and in the window behind it, without a reload.
    EXPECT_EQ(eventually("return [dialog()?.querySelector('h2')?.textContent, "
                         "document.querySelector('.project-list-heading')?.textContent];",
                         json::array({"设置", "我的项目"})),
              json::array({"设置", "我的项目"}));
    // The page may change before the setting has been written, so the file is polled on its own.
    EXPECT_TRUE(wait_until([&] { return stored("language") == json("zh-CN"); }));
}

}  // namespace
}  // namespace tembrivol::gui_test
