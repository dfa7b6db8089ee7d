// The main window's frame as people meet it: the real application with its embedded interface and
// the application's own command bodies, driven through the page's DOM like a user would (clicks,
// keys) while the shell sends its events. Every wait is bounded; texts are checked in the
// languages the interface ships.

#include <gtk/gtk.h>

#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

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

json expected_texts(const FrameTexts& texts) {
    return {{"heading", texts.heading}, {"hint", texts.create_hint}};
}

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
        wait_until([&] {
            last = js(label, body).value_or(json("no answer"));
            return last == expected;
        }, limit);
        return last;
    }

    // Stores the language from another window the way the settings are written: set, save,
    // and the announcement to every window.
    void store_language_from(const std::string& label, const std::string& language) {
        EXPECT_EQ(call(label, "plugin:store|set", {{"path", ".settings.dat"}, {"key", "language"}, {"value", language}}),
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
        return wait_until([&] {
            GtkWindow* entry = gtk().windows().gtk_window("entry");
            return !gtk().windows().has_window("main") && entry != nullptr && gtk_widget_get_visible(GTK_WIDGET(entry));
        }, 20s);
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
        wait_until([&] {
            dialog = js("main", kCloseDialog).value_or(json());
            return !dialog.is_null();
        }, 20s);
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
        };)", on_project_page),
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
    EXPECT_EQ(eventually("main", "return {path: location.pathname, presses: window.__create_presses};", pressed), pressed);
}

INSTANTIATE_TEST_SUITE_P(
    InterfaceFrame, CreateProjectRequestGuiTest,
    ::testing::Values(
        CreateRequest{"TheSentFolderWins", "/home/me/new plans \"draft\"", "/home/me/shown", "/home/me/new plans \"draft\""},
        CreateRequest{"WithoutAFolderTheFileManagersFolder", nullptr, "/home/me/shown", "/home/me/shown"},
        CreateRequest{"WithoutEitherNoFolder", nullptr, "", nullptr}),
    [](const ::testing::TestParamInfo<CreateRequest>& info) { return info.param.name; });

}  // namespace
}  // namespace tembrivol::gui_test
