// The main window's frame as people meet it: the real application with its embedded interface and
// the application's own command bodies, driven through the page's DOM like a user would (clicks,
// keys) while the shell sends its events. Every wait is bounded; texts are checked in the
// languages the interface ships.

#include <gtk/gtk.h>

#include <thread>

#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

// After the test framework: X11's macros would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace tembrivol::gui_test {
namespace {

using namespace std::chrono_literals;

// What the frame shows on the project list in one language: the title bar's heading and the
// status bar's create hint (with the default accelerator of this system).
struct FrameTexts {
    std::string language;
    std::string heading;
    std::string create_hint;
};

const FrameTexts kEnglish{"en-US", "My Projects", "Ctrl+Shift+N Create Project"};
const FrameTexts kChinese{"zh-CN", "我的项目", "Ctrl+Shift+N 创建项目"};

json expected_texts(const FrameTexts& texts) { return {{"heading", texts.heading}, {"hint", texts.create_hint}}; }

constexpr const char* kProjectName = "Drawings";

class InterfaceFrameGuiTest : public RealApplicationGuiTest {
protected:
    void SetUp() override {
        RealApplicationGuiTest::SetUp();
        if (HasFatalFailure()) return;
        // One registered project, so the project list's heading is shown rather than the empty page.
        karvo::test::write_file(temp / "project" / "plan.txt", "plan");
        const auto id = app_bodies.initialize_repository((temp / "project").string(), kProjectName);
        ASSERT_TRUE(id && id->is_string()) << (id ? id->dump() : id.error());
        project_id = id->get<std::string>();
    }

    // Starts the application with `texts.language` stored as the language setting and waits
    // until the main window's frame shows the project list in that language.
    void launch(const FrameTexts& texts) {
        karvo::test::write_file(settings_file(), json({{"language", texts.language}}).dump());
        start();
        wait_for_page("main");
        ASSERT_EQ(eventually("main", kFrameTexts, expected_texts(texts)), expected_texts(texts));
    }

    std::filesystem::path settings_file() const { return temp / "data" / ".settings.dat"; }

    // The settings file as the store service last saved it; an empty object while there is none.
    json stored_settings() const {
        std::error_code ec;
        if (!std::filesystem::exists(settings_file(), ec)) return json::object();
        json stored = json::parse(karvo::test::read_file(settings_file()), nullptr, false);
        return stored.is_object() ? stored : json::object();
    }

    // Runs `body` in the window's page until it answers `expected` or `limit` passes, and answers
    // the last answer, so a failure shows what the page held instead.
    json eventually(const std::string& label, const std::string& body, const json& expected,
                    std::chrono::milliseconds limit = 20s) {
        json last;
        wait_until(
            [&] {
                last = js(label, body).value_or(json("no answer"));
                return last == expected;
            },
            limit);
        return last;
    }

    // Stores the language from another window the way the settings are written: set, save,
    // and the announcement to every window.
    void store_language_from(const std::string& label, const std::string& language) {
        EXPECT_EQ(
            call(label, "plugin:store|set", {{"path", ".settings.dat"}, {"key", "language"}, {"value", language}}),
            json({{"ok", nullptr}}));
        EXPECT_EQ(call(label, "plugin:store|save", {{"path", ".settings.dat"}}), json({{"ok", nullptr}}));
        EXPECT_EQ(call(label, "plugin:event|emit", {{"event", "on_settings_updated"}, {"payload", json::object()}}),
                  json({{"ok", nullptr}}));
    }

    // Full mode from the entry strip or the mini window, as their buttons ask for it; waits until
    // the main window's frame is drawn.
    void open_main(const std::string& from, const json& args = json::object()) {
        ASSERT_EQ(call(from, "switch_to_main_mode", args), json({{"ok", nullptr}}));
        wait_for_page("main");
        ASSERT_EQ(eventually("main", "return document.querySelector('.title-bar button.close') !== null;", true), true);
    }

    bool main_is_closed_and_the_entry_strip_shown() {
        return wait_until(
            [&] {
                GtkWindow* entry = gtk().windows().gtk_window("entry");
                return !gtk().windows().has_window("main") && entry != nullptr &&
                       gtk_widget_get_visible(GTK_WIDGET(entry));
            },
            20s);
    }

    void click_close_button() {
        EXPECT_EQ(js("main", R"(
            const button = document.querySelector('.title-bar button.close');
            if (!button) return "no close button";
            button.click();
            return null;)"),
                  json());
    }

    // The open close dialog as its reader sees it, or null while none is open.
    static constexpr const char* kCloseDialog = R"(
        const dialog = document.querySelector('[role=dialog]');
        if (!dialog) return null;
        return {
            title: dialog.querySelector('h2')?.textContent ?? null,
            choices: [...dialog.querySelectorAll('[role=radio]')].map(
                (radio) => [radio.closest('label').textContent, radio.dataset.state]),
            remember: [...dialog.querySelectorAll('[role=checkbox]')].map(
                (box) => [box.closest('label').textContent, box.dataset.state]),
        };)";

    // Clicks the title bar's close button and answers the close dialog it opened (null when none
    // opened within the time limit).
    json close_and_wait_for_dialog() {
        click_close_button();
        json dialog;
        wait_until(
            [&] {
                dialog = js("main", kCloseDialog).value_or(json());
                return !dialog.is_null();
            },
            20s);
        return dialog;
    }

    // Picks the choice labelled `choice`, ticks "Do not remind again" when asked to, and confirms.
    void confirm_close_dialog(const std::string& choice, bool remember) {
        EXPECT_EQ(js("main", R"(
            const dialog = document.querySelector('[role=dialog]');
            if (!dialog) return "no dialog";
            const radio = [...dialog.querySelectorAll('[role=radio]')].find(
                (item) => item.closest('label').textContent === choice);
            if (!radio) return "no choice " + choice;
            radio.click();
            if (remember) dialog.querySelector('[role=checkbox]').click();
            const confirm = [...dialog.querySelectorAll('button')].find((button) => button.textContent === 'Confirm');
            if (!confirm) return "no Confirm button";
            // Let the choices' state land before confirming, as between a person's clicks.
            await new Promise((resolve) => setTimeout(resolve, 0));
            confirm.click();
            return null;)",
                     {{"choice", choice}, {"remember", remember}}),
                  json());
    }

    static constexpr const char* kFrameTexts = R"(
        const text = (selector) => document.querySelector(selector)?.textContent ?? null;
        return {heading: text('.title-bar h1'), hint: text('.status-bar .status-column')};)";

    std::string project_id;
};

TEST_F(InterfaceFrameGuiTest, TheMainWindowLoadsTheRootAndFramesTheProjectListWithTitleAndStatusBars) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    const auto page = js("main", R"(
        const place = (selector) => {
            const element = document.querySelector(selector);
            if (!element) return null;
            const box = element.getBoundingClientRect();
            return {top: Math.round(box.top), bottom: Math.round(box.bottom), height: Math.round(box.height)};
        };
        const layout = document.querySelector('.main-layout');
        return {
            path: location.pathname + location.search + location.hash,
            title: document.title,
            layout: layout ? [...layout.children].map((child) => child.className) : null,
            routed: document.querySelectorAll('.main-content > .project-list-view').length,
            titleBar: place('.title-bar'),
            statusBar: place('.status-bar'),
            windowHeight: window.innerHeight,
            createButton: document.getElementById('create-project-button')?.getAttribute('aria-label') ?? null,
            closeButton: document.querySelectorAll('.title-bar button.close').length,
            pageBackground: getComputedStyle(document.body).backgroundColor,
        };)");
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)["path"], "/");
    EXPECT_EQ((*page)["title"], "Orvashel");
    EXPECT_EQ((*page)["layout"], json::array({"title-bar", "main-content", "status-bar"}));
    EXPECT_EQ((*page)["routed"], 1);
    EXPECT_EQ((*page)["titleBar"], json({{"top", 0}, {"bottom", 44}, {"height", 44}}));
    const int bottom = (*page)["windowHeight"].get<int>();
    EXPECT_EQ((*page)["statusBar"], json({{"top", bottom - 24}, {"bottom", bottom}, {"height", 24}}));
    EXPECT_EQ((*page)["createButton"], "Create Project");
    EXPECT_EQ((*page)["closeButton"], 1);
    // The frameless window draws its own card: the page around it lets the desktop through.
    EXPECT_EQ((*page)["pageBackground"], "rgba(0, 0, 0, 0)");
}

TEST_F(InterfaceFrameGuiTest, TheLanguageFollowsTheSettingsStoreAtStartAndWhenTheWindowIsShownAgain) {
    ASSERT_NO_FATAL_FAILURE(launch(kChinese));
    EXPECT_EQ(stored_settings()["language"], "zh-CN");
    const auto chinese = save_screenshot("main", "main-zh-CN.png");
    ASSERT_TRUE(chinese);

    // Another window stores a new language; the main window takes it when it is shown again.
    wait_for_page("entry");
    store_language_from("entry", kEnglish.language);
    EXPECT_EQ(stored_settings()["language"], "en-US");
    ASSERT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    ASSERT_EQ(eventually("main", kFrameTexts, expected_texts(kEnglish)), expected_texts(kEnglish));
    const auto english = save_screenshot("main", "main-en-US.png");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->width, chinese->width);
    EXPECT_EQ(english->height, chinese->height);

    // And back, with the texts of a language the page has loaded before.
    store_language_from("entry", kChinese.language);
    ASSERT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    EXPECT_EQ(eventually("main", kFrameTexts, expected_texts(kChinese)), expected_texts(kChinese));
}

TEST_F(InterfaceFrameGuiTest, ExitRememberedInTheCloseDialogIsStoredAndLaterClosesQuitAtOnce) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    EXPECT_FALSE(stored_settings().contains("closing_method"));
    const json asked = {
        {"title", "Close Tembrivol"},
        {"choices", json::array({json::array({"Switch to Mini Mode", "checked"}), json::array({"Exit", "unchecked"})})},
        {"remember", json::array({json::array({"Do not remind again", "unchecked"})})},
    };
    ASSERT_EQ(close_and_wait_for_dialog(), asked);

    confirm_close_dialog("Exit", true);
    ASSERT_TRUE(wait_until([&] { return !exit.codes.empty(); }, 20s)) << "quit_app was not called";
    EXPECT_EQ(exit.codes, std::vector<int>{0});
    EXPECT_EQ(stored_settings()["closing_method"], "exits_app");
    EXPECT_EQ(eventually("main", kCloseDialog, json()), json()) << "the dialog stays open";

    // The process end is only recorded here, so the window is still there to be closed again.
    click_close_button();
    ASSERT_TRUE(wait_until([&] { return exit.codes.size() == 2; }, 20s)) << "the remembered choice did not act";
    EXPECT_EQ(js("main", "return document.querySelector('[role=dialog]') === null;"), json(true));
}

TEST_F(InterfaceFrameGuiTest, MiniModeFromTheCloseDialogAsksAgainUntilRememberedThenGoesStraightToTheEntryStrip) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    wait_for_page("entry");
    ASSERT_NE(close_and_wait_for_dialog(), json()) << "no close dialog";
    confirm_close_dialog("Switch to Mini Mode", false);
    ASSERT_TRUE(main_is_closed_and_the_entry_strip_shown());
    EXPECT_FALSE(stored_settings().contains("closing_method"));

    open_main("entry");
    ASSERT_NE(close_and_wait_for_dialog(), json()) << "not asked again";
    confirm_close_dialog("Switch to Mini Mode", true);
    ASSERT_TRUE(main_is_closed_and_the_entry_strip_shown());
    EXPECT_EQ(stored_settings()["closing_method"], "to_mini");

    // Remembered: the next close needs no answer.
    open_main("entry");
    click_close_button();
    EXPECT_TRUE(main_is_closed_and_the_entry_strip_shown()) << "the remembered choice did not act";
    EXPECT_TRUE(exit.codes.empty());
}

TEST_F(InterfaceFrameGuiTest, EscapeDismissesTheCloseDialogWithoutClosingOrStoringAnything) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    ASSERT_NE(close_and_wait_for_dialog(), json()) << "no close dialog";
    EXPECT_EQ(js("main", R"(
        const target = document.activeElement ?? document.body;
        target.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', code: 'Escape', bubbles: true, cancelable: true}));
        return null;)"),
              json());
    EXPECT_EQ(eventually("main", kCloseDialog, json()), json()) << "Escape did not dismiss the dialog";

    // Nothing was decided: the window stays, nothing is stored, and the next close asks again.
    EXPECT_NE(close_and_wait_for_dialog(), json()) << "not asked again";
    EXPECT_TRUE(gtk().windows().has_window("main"));
    EXPECT_TRUE(exit.codes.empty());
    EXPECT_FALSE(stored_settings().contains("closing_method"));
}

// A "create_project" request reaching the main window while it shows a project page: what the
// event carries and what the file manager shows, and the folder the Create Project dialog is to
// preset (null: none).
struct CreateRequest {
    std::string name;
    json payload;
    std::string shown_folder;
    json preset;
};

class CreateProjectRequestGuiTest : public InterfaceFrameGuiTest,
                                    public ::testing::WithParamInterface<CreateRequest> {};

TEST_P(CreateProjectRequestGuiTest, TheEventLeadsBackToTheListAndPressesTheCreateButtonWithTheFolderToPreset) {
    const CreateRequest& request = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    wait_for_page("entry");
    // The main window opened on the project's page, where the title bar shows the project
    // instead of the create button.
    ASSERT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", false}}), json({{"ok", nullptr}}));
    open_main("entry", {{"projectId", project_id}});
    const json on_project_page = {{"path", "/project/" + project_id}, {"project", kProjectName}, {"button", false}};
    ASSERT_EQ(eventually("main", R"(
        return {
            path: location.pathname,
            project: document.querySelector('.title-bar .project-name')?.textContent ?? null,
            button: document.getElementById('create-project-button') !== null,
        };)",
                         on_project_page),
              on_project_page);

    // Each press of the create button is noted with the folder stored for the dialog at that moment.
    js("main", R"(
        sessionStorage.removeItem('create_project_location');
        window.__create_presses = [];
        document.addEventListener('click', (event) => {
            if (event.target instanceof Element && event.target.closest('#create-project-button')) {
                window.__create_presses.push(sessionStorage.getItem('create_project_location'));
            }
        }, true);
        return null;)");
    active_folder().replace(request.shown_folder);
    ASSERT_TRUE(gtk().windows().emit_all("create_project", request.payload));

    const json pressed = {{"path", "/"}, {"presses", json::array({request.preset})}};
    EXPECT_EQ(eventually("main", "return {path: location.pathname, presses: window.__create_presses};", pressed),
              pressed);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFrame, CreateProjectRequestGuiTest,
                         ::testing::Values(CreateRequest{"TheSentFolderWins", "/home/me/new plans \"draft\"",
                                                         "/home/me/shown", "/home/me/new plans \"draft\""},
                                           CreateRequest{"WithoutAFolderTheFileManagersFolder", nullptr,
                                                         "/home/me/shown", "/home/me/shown"},
                                           CreateRequest{"WithoutEitherNoFolder", nullptr, "", nullptr}),
                         [](const ::testing::TestParamInfo<CreateRequest>& info) { return info.param.name; });

// The windows under a real window manager (run_headless.sh --window-manager starts openbox), driven
// the way a user drives them: the manager's close requests, the pointer on the window's edge and
// title bar.
class WindowManagerGuiTest : public InterfaceFrameGuiTest {
protected:
    void SetUp() override {
        InterfaceFrameGuiTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "run under a virtual display";
        ASSERT_TRUE(wait_until([&] { return root_property("_NET_SUPPORTING_WM_CHECK", XA_WINDOW) > 0; }, 20s))
            << "no window manager: run under run_headless.sh --window-manager";
    }

    static Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

    GdkWindow* gdk_window(const std::string& label) {
        GtkWindow* window = gtk().windows().gtk_window(label);
        return window == nullptr ? nullptr : gtk_widget_get_window(GTK_WIDGET(window));
    }

    // The number of items of a property of the root window (0 when it is missing).
    static unsigned long root_property(const char* name, Atom type) {
        return property_items(DefaultRootWindow(xdisplay()), name, type).size();
    }

    static std::vector<unsigned char> property_items(::Window window, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned char> bytes;
        if (XGetWindowProperty(xdisplay(), window, XInternAtom(xdisplay(), name, False), 0, 1 << 20, False, type,
                               &actual, &format, &items, &after, &data) == Success &&
            data != nullptr) {
            const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
            bytes.assign(data, data + items * unit);
        }
        if (data != nullptr) XFree(data);
        return bytes;
    }

    // What a window list's Close or Alt+F4 does: asks the window manager to close the window.
    void request_close(const std::string& label) {
        GdkWindow* window = gdk_window(label);
        ASSERT_NE(window, nullptr) << label;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = GDK_WINDOW_XID(window);
        event.xclient.message_type = XInternAtom(xdisplay(), "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // from a pager or window list
        XSendEvent(xdisplay(), DefaultRootWindow(xdisplay()), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(xdisplay());
    }

    bool visible(const std::string& label) {
        GtkWindow* window = gtk().windows().gtk_window(label);
        return window != nullptr && gtk_widget_get_visible(GTK_WIDGET(window));
    }

    // The pointer, moved and pressed through the X server as a mouse would.
    void pointer_to(int x, int y) {
        XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
        settle();
    }
    void button(bool down) {
        XTestFakeButtonEvent(xdisplay(), 1, down ? True : False, CurrentTime);
        settle();
    }
    void settle() {
        XFlush(xdisplay());
        const auto until = std::chrono::steady_clock::now() + 60ms;
        while (std::chrono::steady_clock::now() < until) {
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
        }
    }

    // The window's inner area on the screen.
    GdkRectangle area(const std::string& label) {
        GdkRectangle rect{};
        if (GdkWindow* window = gdk_window(label)) {
            gdk_window_get_origin(window, &rect.x, &rect.y);
            rect.width = gdk_window_get_width(window);
            rect.height = gdk_window_get_height(window);
        }
        return rect;
    }

    // The middle of the title bar's heading (no control there: a press moves the window) on the
    // screen.
    std::pair<int, int> title_bar_point() {
        const json rect = js("main", R"(
            const box = document.querySelector('.title-bar h1').getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];)")
                              .value_or(json());
        const GdkRectangle main = area("main");
        // The page starts inside the window's edge, whose margin is 5 pixels wide.
        return {main.x + 5 + rect[0].get<int>(), main.y + 5 + rect[1].get<int>()};
    }

    void double_click(std::pair<int, int> at) {
        pointer_to(at.first, at.second);
        button(true);
        button(false);
        button(true);
        button(false);
    }

    // The screen around the main window, its edge and the window manager's view of it, as a PNG
    // in the screenshot folder.
    void save_screen_around_main(const std::string& file_name) {
        // The page reaches the screen a few frames after its texts are in place.
        for (int frame = 0; frame < 20; ++frame) settle();
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window("main"), &frame);
        constexpr int kAround = 24;
        GdkWindow* root = gdk_get_default_root_window();
        const int x = std::max(0, frame.x - kAround);
        const int y = std::max(0, frame.y - kAround);
        const int width = std::min(gdk_window_get_width(root) - x, frame.width + 2 * kAround);
        const int height = std::min(gdk_window_get_height(root) - y, frame.height + 2 * kAround);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, x, y, width, height);
        ASSERT_NE(shot, nullptr);
        const std::filesystem::path folder = TEMBRIVOL_SCREENSHOT_DIR;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(gdk_pixbuf_save(shot, (folder / file_name).c_str(), "png", nullptr, nullptr)) << file_name;
        g_object_unref(shot);
    }
};

TEST_F(WindowManagerGuiTest, CloseRequestsGoToTheCloseControlOrHideTheSmallWindowsWithoutDestroyingThem) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    wait_for_page("entry");
    wait_for_page("mini");

    // Full mode: the manager's close request asks, like the close button; dismissing keeps all.
    request_close("main");
    json dialog;
    wait_until(
        [&] {
            dialog = js("main", kCloseDialog).value_or(json());
            return !dialog.is_null();
        },
        20s);
    ASSERT_FALSE(dialog.is_null()) << "the close request did not reach the close control";
    EXPECT_EQ(dialog["title"], "Close Tembrivol");
    EXPECT_TRUE(gtk().windows().has_window("main"));
    confirm_close_dialog("Switch to Mini Mode", false);
    ASSERT_TRUE(main_is_closed_and_the_entry_strip_shown());

    // Mini mode, collapsed and expanded: the small window is hidden and lives on.
    request_close("entry");
    EXPECT_TRUE(wait_until([&] { return !visible("entry"); }, 20s)) << "entry not hidden";
    EXPECT_TRUE(gtk().windows().has_window("entry"));
    ASSERT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", true}}), json({{"ok", nullptr}}));
    ASSERT_TRUE(wait_until([&] { return visible("mini"); }, 20s));
    request_close("mini");
    EXPECT_TRUE(wait_until([&] { return !visible("mini"); }, 20s)) << "mini not hidden";
    EXPECT_TRUE(gtk().windows().has_window("mini"));
    // Their pages still answer: the shortcuts and the hand-over of a second launch need them.
    EXPECT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    EXPECT_TRUE(wait_until([&] { return visible("main"); }, 20s));
    EXPECT_TRUE(exit.codes.empty());
}

TEST_F(WindowManagerGuiTest, ModeChangesShowTheSmallWindowsWithoutTakingTheFocus) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    wait_for_page("entry");
    // The window the user works in.
    GtkWidget* work = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(work), "work");
    gtk_window_set_default_size(GTK_WINDOW(work), 300, 200);
    gtk_widget_show(work);
    gtk_window_present(GTK_WINDOW(work));
    ASSERT_TRUE(wait_until([&] { return gtk_window_is_active(GTK_WINDOW(work)); }, 20s)) << "no focus to start with";

    for (const bool expanded : {true, false}) {
        SCOPED_TRACE(expanded ? "mini" : "entry");
        const std::string shown = expanded ? "mini" : "entry";
        ASSERT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", expanded}}), json({{"ok", nullptr}}));
        ASSERT_TRUE(wait_until([&] { return visible(shown); }, 20s));
        settle();
        settle();
        EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(work))) << "the focus left the user's window";
        EXPECT_FALSE(gtk_window_is_active(gtk().windows().gtk_window(shown)));
    }
    gtk_widget_destroy(work);
}

TEST_F(WindowManagerGuiTest, TheMainWindowResizesFromItsEdgeAndMaximisesOnADoubleClickOfItsTitleBar) {
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish));
    ASSERT_TRUE(wait_until([&] { return area("main").width > 0; }, 20s));
    const GdkRectangle before = area("main");

    // The right edge, dragged 120 pixels outwards.
    pointer_to(before.x + before.width - 2, before.y + before.height / 2);
    button(true);
    for (int step = 1; step <= 6; ++step)
        pointer_to(before.x + before.width - 2 + 20 * step, before.y + before.height / 2);
    button(false);
    EXPECT_TRUE(wait_until([&] { return area("main").width >= before.width + 100; }, 20s))
        << "width " << area("main").width << " after dragging the edge of a window " << before.width << " wide";
    EXPECT_EQ(area("main").height, before.height);

    // The bottom-right corner, dragged inwards, stops at the minimum size.
    const GdkRectangle wide = area("main");
    pointer_to(wide.x + wide.width - 2, wide.y + wide.height - 2);
    button(true);
    for (int step = 1; step <= 6; ++step)
        pointer_to(wide.x + wide.width - 2 - 100 * step, wide.y + wide.height - 2 - 100 * step);
    button(false);
    settle();
    EXPECT_TRUE(wait_until([&] { return area("main").width < wide.width; }, 20s));
    EXPECT_GE(area("main").width, 990 + 2 * 5);
    EXPECT_GE(area("main").height, 600 + 2 * 5);

    GtkWindow* main = gtk().windows().gtk_window("main");
    double_click(title_bar_point());
    EXPECT_TRUE(wait_until([&] { return gtk_window_is_maximized(main); }, 20s)) << "not maximised";
    double_click(title_bar_point());
    EXPECT_TRUE(wait_until([&] { return !gtk_window_is_maximized(main); }, 20s)) << "not restored";
    // One press moves, it does not maximise.
    pointer_to(title_bar_point().first, title_bar_point().second);
    button(true);
    button(false);
    settle();
    EXPECT_FALSE(gtk_window_is_maximized(main));
}

TEST_F(WindowManagerGuiTest, TheMainWindowCarriesTheProductNameAndTheIconAndIsPhotographedInBothLanguages) {
    ASSERT_NO_FATAL_FAILURE(launch(kChinese));
    const ::Window main = GDK_WINDOW_XID(gdk_window("main"));
    const auto name = property_items(main, "_NET_WM_NAME", XInternAtom(xdisplay(), "UTF8_STRING", False));
    EXPECT_EQ(std::string(name.begin(), name.end()), "Tembrivol Lite");
    // Width, height, then one pixel per item.
    const auto icon = property_items(main, "_NET_WM_ICON", XA_CARDINAL);
    EXPECT_GE(icon.size() / sizeof(long), 2u + 32u * 32u) << "no icon of the application's own";
    save_screen_around_main("main-window-manager-zh-CN.png");

    wait_for_page("entry");
    store_language_from("entry", kEnglish.language);
    ASSERT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    ASSERT_EQ(eventually("main", kFrameTexts, expected_texts(kEnglish)), expected_texts(kEnglish));
    settle();
    save_screen_around_main("main-window-manager-en-US.png");
}

}  // namespace
}  // namespace tembrivol::gui_test
