// The project page as people meet it: the real application on a temporary home with real
// repositories, a project opened from the list, and the logic map driven like a person (clicks on
// the boxes and their buttons, Enter in the message fields, the right-click menu, Ctrl-click).

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// page() puts this text between kPersonHelpers and the script of a test, so bodies call these
// names directly and must not declare them again. card() matches the whole message and takes the
// first hit, so tests keep messages unique. cards() sorts, so expected arrays are in alphabetical
// order, not history order. typeArea() goes through the prototype's setter because React tracks
// the element's own value and would ignore a plain assignment. deleteItem() needs the global
// `texts`, which open_page() sets last.
constexpr const char* kPageHelpers = R"(
    const messageOf = (box) => box.querySelector('.commit-card-message')?.textContent ?? '';
    const card = (message) => [...document.querySelectorAll('.commit-card')].find((box) => messageOf(box) === message);
    const cards = () => [...document.querySelectorAll('.commit-card')].map(messageOf).sort();
    const createBox = () => document.getElementById('relationship-graph-create-commit');
    const typeArea = (area, text) => {
        area.focus();
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, text);
        area.dispatchEvent(new Event('input', {bubbles: true}));
    };
    const enter = (element) => element.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter', bubbles: true, cancelable: true}));
    const toastTitle = () => document.querySelector('.toast-title')?.textContent ?? null;
    const rightClick = (element) => {
        const box = element.getBoundingClientRect();
        element.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true, clientX: box.left + 10, clientY: box.top + 10, button: 2}));
    };
    const deleteItem = () => [...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.trim() === texts.delete);
    const closeMenu = () => document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
)";

// What the interface shows in one language. `language` is also the value written to the settings
// and the suffix of the screenshot names.
struct Texts {
    std::string language;
    std::string changes;
    std::string no_changes;
    std::string delete_item;
    std::string confirm;
    std::string refused;
    std::string switched;
};

// GoogleTest finds this by argument-dependent lookup and names a parameter by its language in
// failure output, instead of dumping the bytes of the struct.
void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

// The values go by position, in the order the fields are declared. All of them are strings, so two
// swapped lines would still compile.
const Texts kEnglish{"en-US",
                     "Folder changed",
                     "No changes to folder",
                     "Delete",
                     "Confirm",
                     "Folder changed, create commit first",
                     "Switch commit successful"};
const Texts kChinese{"zh-CN", "文件夹有变更", "文件夹无变更", "删除", "确认", "文件夹有变更，请先存档", "切换存档成功"};

// A stored message ends with the line feed that the commit text adds.
std::string trimmed(const json& message) {
    // Only the end is stripped: "first\n" becomes "first", while leading blanks stay visible to
    // the tests. The empty() test has to come before back(), which is undefined on an empty
    // string.
    auto text = message.get<std::string>();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Joins two views of one project: the page, driven by scripts, and app_bodies, called natively on
// the same folder, so a test can act on one side and check on the other. The order is
// make_project(), then any history, then open_page(). Both `folder` and `project_id` are empty
// until make_project() has run.
class ProjectPageGuiTest : public SharedDataGuiTest {
protected:
    // The base keeps only the pointer, which is fine for a string literal: it lives as long as the
    // program.
    ProjectPageGuiTest() { page_helpers = kPageHelpers; }

    // A project whose folder holds plan.txt and nothing committed yet.
    void make_project() {
        folder = temp / "work" / "house";
        project_id = register_project(folder, "House");
        // register_project() answers "" when the repository could not be made. Everything after
        // this needs the repository, so the failure is fatal here.
        ASSERT_FALSE(project_id.empty());
    }

    // Commits natively, without the page. The commit call names no file, so it takes whatever
    // changed in the folder: the first commit of a project also picks up the plan.txt that
    // register_project() wrote. The content has to differ from what is on disk, because a folder
    // without changes is refused.
    void commit(const std::string& message, const std::string& file, const std::string& content) {
        karvo::test::write_file(folder / file, content);
        const auto made = app_bodies.commit(folder.string(), message, "test");
        ASSERT_TRUE(made) << made.error();
    }

    // Looks a commit up by its trimmed message; the first match in list order wins. Answers ""
    // when no commit has that message.
    std::string hash_of(const std::string& message) {
        const auto commits = app_bodies.get_commits(folder.string());
        EXPECT_TRUE(commits && commits->is_array());
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so this return is what keeps the loop from reading a missing list.
        if (!commits || !commits->is_array()) return "";
        for (const auto& each : *commits) {
            if (trimmed(each["message"]) == message) return each["hash"];
        }
        return "";
    }

    // The stored counterpart of cards() on the page: both give trimmed messages in sorted order,
    // so a test can hold them against the same literal array.
    json messages() {
        json all = json::array();
        if (auto commits = app_bodies.get_commits(folder.string()); commits && commits->is_array()) {
            for (const auto& each : *commits) all.push_back(trimmed(each["message"]));
        }
        // json strings compare byte by byte, which for the plain ASCII messages used here gives
        // the same order as sort() in the page.
        std::sort(all.begin(), all.end());
        return all;
    }

    // A history with a branch: first ─ second
    //                                └ third (active)
    void make_branched_history() {
        // Also takes plan.txt, which this call rewrites, so "first" is a commit with one file.
        commit("first", "plan.txt", "plan one");
        commit("second", "walls.txt", "walls");
        // Going back makes "first" the active commit, so the next commit hangs from it and not
        // from "second". The switch is possible because the commit just made left nothing
        // uncommitted. It also takes walls.txt out of the folder, so "third" holds plan.txt and
        // roof.txt.
        ASSERT_TRUE(app_bodies.switch_commit(folder.string(), hash_of("first")));
        commit("third", "roof.txt", "roof");
    }

    // Starts the application and opens the project from the list, its logic map drawn.
    void open_page(const Texts& texts = kEnglish) {
        // Written before start(), so that the application finds the language when it comes up.
        karvo::test::write_file(app_data / ".settings.dat", json({{"language", texts.language}}).dump());
        start();
        wait_for_page("main");
        // Web storage outlives a test in this process (the view choice): each test starts without it.
        ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "localStorage.clear(); location.reload(); return null;"));
        // The list is filled after the page has loaded, so the row is waited for before it is
        // clicked.
        ASSERT_EQ(eventually("return document.querySelector('.project-row') !== null;", true), true);
        // A script that answers null gives an optional holding a null json; one that gives no
        // answer leaves the optional empty. Comparing with json() therefore also checks that the
        // script ran to its end.
        ASSERT_EQ(page("document.querySelector('.project-row').click(); return null;"), json());
        // The create box shows that the project page is there. The commit boxes may come later, so
        // tests that need them wait on cards() themselves.
        ASSERT_EQ(eventually("return createBox() !== null;", true), true);
        page_helpers_texts(texts);
    }

    // The page's helpers read the language's texts from `texts`.
    void page_helpers_texts(const Texts& texts) {
        // Each script has its own constants, so the text goes on window, where later scripts find
        // it. This has to follow the reload in open_page(), because a reload starts with a fresh
        // window.
        page("window.texts = {delete: d}; return null;", {{"d", texts.delete_item}});
    }

    fs::path folder;
    std::string project_id;
};

TEST_F(ProjectPageGuiTest, CommitsFromTheCreateBoxAndFollowsTheFolder) {
    make_project();
    // An ASSERT inside a helper leaves only that helper. Without this check the test would carry
    // on with a half-made project.
    ASSERT_FALSE(HasFatalFailure());
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    // Nothing committed, plan.txt in the folder: the box offers the commit button.
    ASSERT_EQ(eventually("return createBox().textContent.includes('Folder changed');", true), true);
    // A click on the button must open the popover with the cursor already in its message field;
    // settle() gives the page 50 ms to draw it.
    ASSERT_EQ(page("createBox().querySelector('.commit-button').click(); await settle(); return "
                   "document.activeElement?.tagName ?? null;"),
              json("TEXTAREA"));
    // A blank Enter does nothing and keeps the popover open.
    EXPECT_EQ(page("const area = document.querySelector('.commit-popover textarea'); typeArea(area, '   '); "
                   "enter(area); await settle();"
                   "return document.querySelector('.commit-popover') !== null;"),
              json(true));
    // Asks the repository itself: an open popover alone would not prove that nothing was
    // committed.
    EXPECT_EQ(messages(), json::array());
    // Uses the popover that the blank Enter left open. The script answers at once, and the waiting
    // for the commit is done by the next line.
    EXPECT_EQ(page("const area = document.querySelector('.commit-popover textarea'); typeArea(area, 'first plan'); "
                   "enter(area); return null;"),
              json());
    EXPECT_EQ(eventually("return cards();", json::array({"first plan"})), json::array({"first plan"}));
    EXPECT_EQ(messages(), json::array({"first plan"}));
    // The box must turn back by itself after the commit, with no reload in between.
    EXPECT_EQ(eventually("return createBox().textContent.includes('No changes to folder');", true), true);

    // A file written in the folder shows as a change through the folder watch.
    const auto written = std::chrono::steady_clock::now();
    karvo::test::write_file(folder / "notes.txt", "notes");
    // The limit of 6 s is wider than the 3.5 s allowed below, so a late change is still seen and
    // its time printed before the test fails on it. The measured time includes the pauses between
    // polls.
    EXPECT_EQ(eventually("return createBox().textContent.includes('Folder changed');", true, 6s), true);
    const auto shown =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - written);
    std::cout << "a written file showed as a change after " << shown.count() << " ms\n";
    EXPECT_LT(shown, 3500ms);
}

// "first" and "third" differ in two ways: plan.txt has other content and walls.txt exists only in
// the later one. A switch back must therefore both rewrite a file and remove one, and a refused
// switch must do neither.
TEST_F(ProjectPageGuiTest, SwitchIsRefusedWithChangesAndPutsTheFilesBackWithout) {
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    commit("first", "plan.txt", "plan one");
    commit("second", "plan.txt", "plan two");
    karvo::test::write_file(folder / "walls.txt", "walls");
    ASSERT_TRUE(app_bodies.commit(folder.string(), "third", "test"));
    // This file belongs to no commit and is the only reason the first switch is refused.
    karvo::test::write_file(folder / "draft.txt", "not committed");
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"first", "second", "third"})),
              json::array({"first", "second", "third"}));
    ASSERT_EQ(eventually("return createBox().textContent.includes('Folder changed');", true), true);

    EXPECT_EQ(page("card('first').querySelector('.switch-button').click(); await settle(); return null;"), json());
    EXPECT_EQ(eventually("return toastTitle();", kEnglish.refused), json(kEnglish.refused));
    // The toast alone does not prove the refusal, so the files on disk are checked for the state
    // of "third".
    EXPECT_EQ(karvo::test::read_file(folder / "plan.txt"), "plan two");
    EXPECT_TRUE(fs::exists(folder / "walls.txt"));

    // With the draft gone the folder equals "third" again. The page has to notice that before the
    // second click, or the switch could meet the old state.
    fs::remove(folder / "draft.txt");
    ASSERT_EQ(eventually("return createBox().textContent.includes('No changes to folder');", true), true);
    EXPECT_EQ(page("card('first').querySelector('.switch-button').click(); return null;"), json());
    // The refusal may still be on screen at first, so this polls until the first toast title is
    // the new one.
    EXPECT_EQ(eventually("return toastTitle();", kEnglish.switched), json(kEnglish.switched));
    // Data attributes are always strings, hence "true" in quotes and not a boolean.
    EXPECT_EQ(eventually("return card('first').dataset.active;", "true"), json("true"));
    EXPECT_EQ(karvo::test::read_file(folder / "plan.txt"), "plan one");
    EXPECT_FALSE(fs::exists(folder / "walls.txt"));
    // An error becomes null here, which never equals the hash string, so a failed look-up fails
    // the test as well.
    EXPECT_EQ(app_bodies.get_active_commit(folder.string()).value_or(json()), json(hash_of("first")));
}

TEST_F(ProjectPageGuiTest, RewordingToTheSameTextClosesAndANewTextUpdates) {
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    commit("walls", "walls.txt", "walls");
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"walls"})), json::array({"walls"}));
    // The message comes in as the argument `m`, because the box is found by its text and that text
    // changes during the test. The answer is the field's starting value, which shows that the
    // editor opens with the stored message, without its line feed.
    const std::string open_editor =
        "card(m).querySelector('.edit-button').click(); await settle();"
        "return document.querySelector('.edit-popover textarea')?.value ?? null;";
    ASSERT_EQ(page(open_editor, {{"m", "walls"}}), json("walls"));
    // Blanks around the text do not count as a change: '  walls ' closes the editor like an
    // untouched 'walls'.
    EXPECT_EQ(page("const area = document.querySelector('.edit-popover textarea'); typeArea(area, '  walls '); "
                   "enter(area); await settle();"
                   "return document.querySelector('.edit-popover') !== null;"),
              json(false));
    // trimmed() leaves leading blanks alone, so a stored '  walls ' would appear here as "  walls"
    // and fail.
    EXPECT_EQ(messages(), json::array({"walls"}));

    ASSERT_EQ(page(open_editor, {{"m", "walls"}}), json("walls"));
    EXPECT_EQ(page("const area = document.querySelector('.edit-popover textarea'); typeArea(area, 'walls, final'); "
                   "enter(area); return null;"),
              json());
    EXPECT_EQ(eventually("return cards();", json::array({"walls, final"})), json::array({"walls, final"}));
    EXPECT_EQ(messages(), json::array({"walls, final"}));

    // Leaving the field rewords as well: people expect what they typed to stay.
    ASSERT_EQ(page(open_editor, {{"m", "walls, final"}}), json("walls, final"));
    // blur() only fires its event on the focused element; typeArea() focuses the field first, so
    // the page really sees it being left.
    EXPECT_EQ(page("const area = document.querySelector('.edit-popover textarea'); typeArea(area, 'walls, left "
                   "behind'); area.blur(); return null;"),
              json());
    EXPECT_EQ(eventually("return cards();", json::array({"walls, left behind"})), json::array({"walls, left behind"}));
}

TEST_F(ProjectPageGuiTest, DeleteIsOfferedOnlyForALeafThatIsNotActive) {
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    make_branched_history();
    ASSERT_FALSE(HasFatalFailure());
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"first", "second", "third"})),
              json::array({"first", "second", "third"}));

    // The first commit has two children, the third is active: dimmed, and choosing does nothing.
    for (const std::string message : {"first", "third"}) {
        // aria-disabled is only a hint to the browser, unlike `disabled`: the click still reaches
        // the item, so this shows that the page itself ignores it. The attribute is the string
        // "true", the dialog check a boolean. The menu is closed so that the next round's
        // deleteItem() cannot find this one.
        EXPECT_EQ(page("rightClick(card(m)); await settle(); const item = deleteItem(); const dimmed = "
                       "item.getAttribute('aria-disabled');"
                       "item.click(); await settle(); const opened = document.querySelector('[role=dialog]') !== null; "
                       "closeMenu(); await settle();"
                       "return [dimmed, opened];",
                       {{"m", message}}),
                  json::array({"true", false}))
            << message;
    }
    // "second" passes both conditions: "third" hangs from "first", so "second" has no children,
    // and "third" is the active commit.
    EXPECT_EQ(page("rightClick(card('second')); await settle(); deleteItem().click(); await settle();"
                   "return dialog()?.querySelector('.dialog-title')?.textContent ?? null;"),
              json("Confirm delete?"));
    // click() throws when the dialog has no button of that name, so a missing button fails here
    // and not in the wait below.
    EXPECT_EQ(page("click(dialog(), 'Confirm'); return null;"), json());
    EXPECT_EQ(eventually("return cards();", json::array({"first", "third"})), json::array({"first", "third"}));
    EXPECT_EQ(messages(), json::array({"first", "third"}));
}

TEST_F(ProjectPageGuiTest, MarksAreSetAndRemoved) {
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    commit("walls", "walls.txt", "walls");
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"walls"})), json::array({"walls"}));
    const auto hash = hash_of("walls");
    // `${name}` is filled in by the page, not by C++: it is a template literal that reads the
    // argument `name`, so one script serves both setting and removing.
    const std::string choose =
        "card('walls').querySelector('.mark-picker-trigger').click(); await settle();"
        "document.querySelector(`.mark-picker [aria-label='${name}']`).click(); return null;";
    EXPECT_EQ(page(choose, {{"name", "red"}}), json());
    EXPECT_EQ(eventually("return card('walls').querySelector('.mark-picker-trigger').dataset.mark;", "red"),
              json("red"));
    // The computed style gives the colour as rgb() however the style sheet spells it, so the check
    // does not depend on the notation used there.
    EXPECT_EQ(page("return getComputedStyle(card('walls').querySelector('.mark-dot')).backgroundColor;"),
              json("rgb(255, 38, 0)"));
    // The mark must be in the application's store and not just on the page.
    EXPECT_EQ(app_bodies.get_commit_mark(folder.string(), hash).value_or(json())["name"], json("red"));

    EXPECT_EQ(page(choose, {{"name", "no mark"}}), json());
    EXPECT_EQ(eventually("return card('walls').querySelector('.mark-picker-trigger').dataset.mark;", ""), json(""));
    // No mark is stored as null, so the fallback is the string "error": with null as the fallback,
    // a failed look-up would pass for a removed mark.
    EXPECT_EQ(app_bodies.get_commit_mark(folder.string(), hash).value_or(json("error")), json());
}

TEST_F(ProjectPageGuiTest, CtrlClickOnASecondCommitOpensTheComparison) {
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    commit("first", "plan.txt", "plan one");
    commit("second", "walls.txt", "walls");
    open_page();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"first", "second"})), json::array({"first", "second"}));
    // The plain click selects "first", so `one` is "true". The Ctrl-click completes the pair and
    // clears the selection, so no box is left marked and the count is 0.
    EXPECT_EQ(
        page("card('first').click(); await settle(); const one = card('first').dataset.selected;"
             "card('second').dispatchEvent(new MouseEvent('click', {bubbles: true, ctrlKey: true})); await settle();"
             "return [one, document.querySelectorAll('[data-selected=true]').length];"),
        json::array({"true", 0}));
    std::string label;
    ASSERT_TRUE(wait_until(
        [&] {
            // Without an answer this is null, and a loop over null runs zero times, so the wait
            // simply tries again.
            const auto labels = call("main", "plugin:window|list").value_or(json())["ok"];
            for (const auto& each : labels) {
                // Only the start of the label is known beforehand; the whole label is kept because
                // the scripts for the new window are addressed by it.
                if (each.get<std::string>().starts_with("compare-commit-")) label = each;
            }
            return !label.empty();
        },
        10s));
    wait_for_page(label);
    // The order counts: the commit clicked first is the source, the one clicked with Ctrl the
    // target.
    EXPECT_EQ(js(label, "return location.pathname + location.search;"),
              json("/compare-commit?project_id=" + project_id + "&source=" + hash_of("first") +
                   "&target=" + hash_of("second")));
}

// A history of 2,000 commits with a branch every 200: the time from the click on the project to the
// drawn map, and the frame times of zooming and dragging it. A minute of set-up, so it runs only when
// TEMBRIVOL_LOGICMAP_FIGURE is set.
TEST_F(ProjectPageGuiTest, TwoThousandCommitsOpenAndMoveWithoutStalls) {
    if (std::getenv("TEMBRIVOL_LOGICMAP_FIGURE") == nullptr) GTEST_SKIP() << "set TEMBRIVOL_LOGICMAP_FIGURE to measure";
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    // TEMBRIVOL_LOGICMAP_FIGURE=N measures N commits instead (for a quicker look).
    const int count = std::max(3, std::atoi(std::getenv("TEMBRIVOL_LOGICMAP_FIGURE")));
    // atoi() gives 0 for text that is not a number, and the count is then raised to 3. The opening
    // script below waits for two boxes, so with a single commit it would never end.
    for (int i = 0; i < count; ++i) {
        // At i = 200 the project goes back to c195, so c200 becomes its second child beside c196,
        // and c196 to c199 stay behind as a side line. With 2,000 commits this happens nine times,
        // at 200 to 1,800.
        if (i > 0 && i % 200 == 0) {
            // Back five commits: the next ones start a new line of history.
            ASSERT_TRUE(app_bodies.switch_commit(folder.string(), hash_of("c" + std::to_string(i - 5))));
        }
        // Every commit adds a file of its own, so there is always a change to commit, also right
        // after a switch.
        commit("c" + std::to_string(i), "f" + std::to_string(i) + ".txt", std::to_string(i));
        ASSERT_FALSE(HasFatalFailure());
    }
    // The same start as open_page(), written out because the click on the row has to happen inside
    // the timed script.
    karvo::test::write_file(app_data / ".settings.dat", json({{"language", "en-US"}}).dump());
    start();
    wait_for_page("main");
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "localStorage.clear(); location.reload(); return null;"));
    ASSERT_EQ(eventually("return document.querySelector('.project-row') !== null;", true), true);

    // Frame times of the list before any map exists, as a yardstick for the figures that follow.
    const auto list_idle = page(R"(
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        let last = await frame(); const times = [];
        for (let i = 0; i < 60; i++) { const now = await frame(); times.push(now - last); last = now; }
        return times.reduce((a, b) => a + b, 0) / times.length;)");
    std::cout << "project list idle frames: mean " << list_idle.value_or(json(-1)) << " ms\n";
    // The clock runs in the page, so the channel between test and page is not measured. The map
    // counts as drawn once two boxes and the active one exist, plus one frame. `seen` keeps the
    // first time each stage was noticed.
    const auto opened = page(R"(
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const started = performance.now();
        document.querySelector('.project-row').click();
        const seen = {};
        const note = (name, reached) => { if (reached && seen[name] === undefined) seen[name] = Math.round(performance.now() - started); };
        while (document.querySelectorAll('.commit-card').length < 2 || !document.querySelector('.commit-card[data-active=true]')) {
            note('page', document.getElementById('relationship-graph-container') !== null);
            note('first box', document.querySelector('.commit-card') !== null);
            await frame();
        }
        await frame();
        return [performance.now() - started, document.querySelectorAll('.commit-card').length, seen];)");
    ASSERT_TRUE(opened && opened->is_array());
    std::cout << count << " commits: map drawn " << (*opened)[0].get<double>() << " ms after the click, "
              << (*opened)[1] << " boxes drawn; reached " << (*opened)[2].dump() << "\n";

    // Each gesture runs for 90 frames, one wheel or pointer step per frame; answers [mean, worst] frame time.
    const std::string frames = R"(
        const container = document.getElementById('relationship-graph-container');
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const box = container.getBoundingClientRect();
        const x = box.left + box.width / 2, y = box.top + box.height / 2;
        if (gesture === 'drag') container.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0, clientX: x, clientY: y}));
        let last = await frame();
        const times = [];
        let lowest = 1;
        for (let i = 0; i < 90; i++) {
            if (gesture === 'zoom') container.dispatchEvent(new WheelEvent('wheel', {bubbles: true, cancelable: true, ctrlKey: true, deltaY: i < 45 ? 2 : -2}));
            else if (gesture === 'drag') window.dispatchEvent(new MouseEvent('mousemove', {bubbles: true, clientX: x + (i < 45 ? i : 90 - i) * 40, clientY: y}));
            const now = await frame();
            lowest = Math.min(lowest, Number(document.querySelector('.zoom-content').dataset.scale));
            times.push(now - last);
            last = now;
        }
        if (gesture === 'drag') window.dispatchEvent(new MouseEvent('mouseup', {bubbles: true}));
        return [times.reduce((a, b) => a + b, 0) / times.length, Math.max(...times), lowest];)";
    // Opens the same project a second time within one page life, for comparison with the first
    // opening. It also leaves the map on screen, which the gesture scripts need.
    const auto reopened = page(R"(
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        history.back();
        while (!document.querySelector('.project-row')) await frame();
        await frame(); await frame();
        const started = performance.now();
        document.querySelector('.project-row').click();
        while (!document.querySelector('.commit-card[data-active=true]')) await frame();
        return performance.now() - started;)");
    std::cout << "opened again: map drawn " << reopened.value_or(json(-1)) << " ms after the click\n";
    // The floor: frames of the same page with nothing moving.
    const auto idle = page(frames, {{"gesture", "none"}});
    // 45 wheel steps one way and 45 back, so the drag afterwards starts from about the same scale.
    const auto zoom = page(frames, {{"gesture", "zoom"}});
    // The pointer moves 40 pixels a frame: 1,760 at step 44, 1,800 at step 45, then back to 40 at
    // step 89. The moves go to window, so they count even far outside the container.
    const auto drag = page(frames, {{"gesture", "drag"}});
    ASSERT_TRUE(idle && zoom && drag);
    std::cout << "idle frames: mean " << (*idle)[0].get<double>() << " ms, worst " << (*idle)[1].get<double>()
              << " ms\n";
    // Where the opening time goes: the commit list and one mark look-up per commit, 32 at once.
    const auto loads = page(R"(
        const send = (cmd, args) => window.webkit.messageHandlers.tembrivol.postMessage({cmd, args});
        let started = performance.now();
        const commits = JSON.parse(await send('get_commits', {directory})).ok;
        const listed = performance.now() - started;
        started = performance.now();
        let next = 0;
        const worker = async () => { while (next < commits.length) await send('get_commit_mark', {directory, commitHash: commits[next++].hash}); };
        await Promise.all(Array.from({length: 32}, worker));
        const marks = performance.now() - started;
        const timed = {};
        for (const [cmd, args] of [['get_project', {id}], ['open_repository', {directory}], ['need_commit', {directory}],
                                   ['get_active_commit', {directory}], ['plugin:watch|watch', {path: directory, recursive: true, delayMs: 2000}]]) {
            started = performance.now();
            await send(cmd, args);
            timed[cmd] = Math.round(performance.now() - started);
        }
        return [listed, marks, timed];)",
                            {{"directory", folder.string()}, {"id", project_id}});
    // The 32 workers share the counter `next`. Page scripts run on one thread, so next++ hands
    // each commit to exactly one worker.
    ASSERT_TRUE(loads);
    std::cout << "get_commits " << (*loads)[0].get<double>() << " ms, marks " << (*loads)[1].get<double>() << " ms, "
              << (*loads)[2].dump() << "\n";
    // `lowest` starts at 1, so a printed 1 means that the scale never went below it during the
    // gesture.
    std::cout << "zoom frames: mean " << (*zoom)[0].get<double>() << " ms, worst " << (*zoom)[1].get<double>()
              << " ms (lowest scale " << (*zoom)[2] << ")\n";
    std::cout << "drag frames: mean " << (*drag)[0].get<double>() << " ms, worst " << (*drag)[1].get<double>()
              << " ms\n";
    // No visible stall: drawn within 3 s, and at least ten frames a second while zooming or dragging
    // (the virtual display draws an idle frame of this page in about 17 ms).
    EXPECT_LT((*opened)[0].get<double>(), 3000.0);
    // A mean of 100 ms is ten frames a second. The worst frame is printed but not tested, so one
    // slow frame does not fail the run.
    EXPECT_LT((*zoom)[0].get<double>(), 100.0);
    EXPECT_LT((*drag)[0].get<double>(), 100.0);
}

// Deriving from ProjectPageGuiTest brings its helpers but not its tests: those belong to the
// fixture they name and do not run again for each language.
class ProjectPageScreensGuiTest : public ProjectPageGuiTest, public ::testing::WithParamInterface<Texts> {};

// A branched history, the commit popover and the delete dialog, in each language.
TEST_P(ProjectPageScreensGuiTest, TheLogicMapInItsLanguage) {
    const Texts& texts = GetParam();
    make_project();
    ASSERT_FALSE(HasFatalFailure());
    make_branched_history();
    ASSERT_FALSE(HasFatalFailure());
    // Left uncommitted, so that the create box has a commit button to show and to click.
    karvo::test::write_file(folder / "notes.txt", "changed");
    open_page(texts);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return cards();", json::array({"first", "second", "third"})),
              json::array({"first", "second", "third"}));
    // Waiting for the translated text also proves that the page runs in the chosen language. The
    // text is pasted between single quotes, so it must not contain one.
    ASSERT_EQ(eventually("return createBox().textContent.includes('" + texts.changes + "');", true), true);
    // The mark's aria-label is 'green' in both languages. The last click selects the box, so the
    // picture shows a marked and selected commit.
    page(
        "card('second').querySelector('.mark-picker-trigger').click(); await settle();"
        "document.querySelector(`.mark-picker [aria-label='green']`).click(); await settle(); card('second').click(); "
        "await settle(); return null;");
    EXPECT_TRUE(save_screenshot("main", "logic-map-" + texts.language + ".png"));

    // The text is typed but not sent, so the history stays as the dialog picture needs it.
    page(
        "createBox().querySelector('.commit-button').click(); await settle();"
        "typeArea(document.querySelector('.commit-popover textarea'), 'Roof drawings, second version'); await "
        "settle(); return null;");
    EXPECT_TRUE(save_screenshot("main", "commit-popover-" + texts.language + ".png"));
    // Escape closes the popover, so that it does not cover the menu and dialog that follow.
    page(
        "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); await settle(); return "
        "null;");

    // deleteItem() looks for the translated label, so this also covers the menu's language. The
    // dialog is only opened, never confirmed.
    EXPECT_EQ(page("rightClick(card('second')); await settle(); deleteItem().click(); await settle(); return dialog() "
                   "!== null;"),
              json(true));
    EXPECT_TRUE(save_screenshot("main", "delete-commit-dialog-" + texts.language + ".png"));
}

// Test names may hold only letters, digits and underscores, so "en-US" cannot serve as one.
// Anything that is not English is named "Chinese"; a third language needs its own name here,
// because names must be unique.
INSTANTIATE_TEST_SUITE_P(ProjectPage, ProjectPageScreensGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return info.param.language == "en-US" ? "English" : "Chinese"; });

}  // namespace
}  // namespace tembrivol::gui_test
