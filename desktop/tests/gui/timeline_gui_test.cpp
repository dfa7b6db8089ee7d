// The timeline view of the project page as people meet it: the real application on a temporary home,
// real projects in temporary folders with real commits, the page driven like a person (typing in the
// working row, Enter, a click elsewhere, the row's buttons and the mark header). Each test checks what
// reached the repository, not only what the page shows.

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "gui/real_application_fixture.hpp"
#include "karvo/commit.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/head.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPageHelpers = R"(
    const messages = () => [...document.querySelectorAll('.timeline-commit-row')].map((row) =>
        row.querySelector('.timeline-message-text')?.textContent.trim() ?? null);
    const rowOf = (message) => [...document.querySelectorAll('.timeline-commit-row')].find((row) =>
        row.querySelector('.timeline-message-text')?.textContent.trim() === message);
    const working = () => document.querySelector('.timeline-working-row');
    const workingInput = () => working()?.querySelector('input') ?? null;
    const pressEnter = (target) => target.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter', bubbles: true, cancelable: true}));
    // A press of the mouse somewhere else in the window, as a person's click starts.
    const clickElsewhere = () => {
        const toolbar = document.querySelector('.timeline-toolbar');
        toolbar.dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));
        toolbar.dispatchEvent(new MouseEvent('mouseup', {bubbles: true}));
        toolbar.click();
    };
    const toast = () => {
        const card = document.querySelector('.toast');
        return card ? [...card.querySelectorAll('.toast-title, .toast-description')].map((part) => part.textContent) : null;
    };
    const openChanges = () => working().querySelector('.commit-input-trigger').click();
    const changeBoxes = () => [...document.querySelectorAll('.change-list .checkbox-label')].map((label) => label.textContent);
    const changeNames = () => [...document.querySelectorAll('.change-list-name-text')].map((name) => name.textContent);
    const tickChange = (index) => document.querySelectorAll('.change-list [role=checkbox]')[index].click();
    // The mark header's picker, then one of its choices ("red", "no mark"...).
    const filterMarks = async (choice) => {
        document.querySelector('.timeline-head .mark-picker-trigger').click();
        for (let i = 0; i < 40 && !document.querySelector('.mark-picker'); i++) await settle();
        document.querySelector(`.mark-picker [aria-label="${choice}"]`).click();
        await settle();
    };
)";

struct Texts {
    std::string language;
    std::string clean;
    std::string placeholder;
    std::string guidance;  // before the folder, when there are no commits
    std::string no_commits;
    std::string modify_the_file;
};

void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

const Texts kEnglish{"en-US",
                     "No changes to folder",
                     "Added 2 , Modified 1 , enter description and press Enter to create a commit",
                     ", Modify at ",
                     "No commits",
                     ""};
const Texts kChinese{"zh-CN",   "文件夹无变更", "新增 2 ，已修改 1 ，输入存档说明，按回车创建存档",
                     "，请在 ", "暂无存档",     "修改文件"};

class TimelineGuiTest : public SharedDataGuiTest {
protected:
    TimelineGuiTest() { page_helpers = kPageHelpers; }

    // A project folder with plan.txt; `messages` are committed one after the other.
    void make_project(const std::vector<std::string>& messages) {
        folder = temp / "work" / "alpha";
        project_id = register_project(folder, "Alpha");
        ASSERT_FALSE(project_id.empty());
        for (const auto& message : messages) commit_file(message);
    }

    void commit_file(const std::string& message) {
        karvo::test::write_file(folder / (message + ".txt"), message);
        const auto made = app_bodies.commit(folder.string(), message, "test");
        ASSERT_TRUE(made) << made.error();
    }

    // Opens the project page in the timeline, as the view choice stored by an earlier run does; waits
    // for the working row unless the page is expected to fail.
    void launch(const Texts& texts = kEnglish, bool table_expected = true) {
        karvo::test::write_file(app_data / ".settings.dat", json({{"language", texts.language}}).dump());
        start();
        wait_for_page("main");
        navigated = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(load_anew(page_window,
                                          "localStorage.clear(); localStorage.setItem('project_view_type', 'timeline');"
                                          "location.assign('/project/' + id); return null;",
                                          {{"id", project_id}}));
        if (!table_expected) return;
        ASSERT_EQ(eventually("return location.pathname === '/project/" + project_id + "' && working() !== null;", true),
                  true);
    }

    // Hash of the commit with this message ("" when there is none).
    std::string hash_of(const std::string& message) {
        const auto commits = app_bodies.get_commits(folder.string());
        if (!commits || !commits->is_array()) return "";
        for (const auto& commit : *commits) {
            if (commit["message"].get<std::string>().starts_with(message)) return commit["hash"];
        }
        return "";
    }

    std::vector<std::string> commit_messages() {
        std::vector<std::string> messages;
        const auto commits = app_bodies.get_commits(folder.string());
        if (commits && commits->is_array()) {
            for (const auto& commit : *commits) {
                auto message = commit["message"].get<std::string>();
                while (!message.empty() && message.back() == '\n') message.pop_back();
                messages.push_back(message);
            }
        }
        return messages;
    }

    json shown_messages() { return page("return messages();").value_or(json()); }

    fs::path folder;
    std::string project_id;
    // When the page was sent to the project.
    std::chrono::steady_clock::time_point navigated;
};

TEST_F(TimelineGuiTest, CommitsFromTheWorkingRowWithEnterAndWithAClickElsewhere) {
    make_project({"first"});
    ASSERT_FALSE(HasFatalFailure());
    launch();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(eventually("return working().classList.contains('clean') && working().innerText.trim();", kEnglish.clean),
              json(kEnglish.clean));

    karvo::test::write_file(folder / "walls.dwg", "walls");
    karvo::test::write_file(folder / "plans" / "roof.dwg", "roof");  // a new folder is not listed, its file is
    karvo::test::write_file(folder / "plan.txt", "plan, changed");
    EXPECT_EQ(eventually("return workingInput()?.placeholder ?? null;", kEnglish.placeholder),
              json(kEnglish.placeholder));

    // The change list: every change under its box; nothing ticked lists them all.
    EXPECT_EQ(page("openChanges(); await settle(); return [changeBoxes(), changeNames()];"),
              json::array({json::array({"Added 2", "Modified 1", "Deleted 0"}),
                           json::array({"roof.dwg", "walls.dwg", "plan.txt"})}));
    EXPECT_EQ(page("tickChange(0); await settle(); return changeNames();"), json::array({"plan.txt"}));
    EXPECT_EQ(page("tickChange(1); tickChange(2); await settle(); return changeNames();"),
              json::array({"roof.dwg", "walls.dwg", "plan.txt"}));

    // A blank message commits nothing, by Enter or by a click elsewhere.
    EXPECT_EQ(page("pressEnter(workingInput()); clickElsewhere(); await settle(); await settle(); return null;"),
              json());
    EXPECT_EQ(commit_messages(), std::vector<std::string>{"first"});

    EXPECT_EQ(page("type(workingInput(), 'walls and roof'); pressEnter(workingInput()); return null;"), json());
    EXPECT_EQ(eventually("return messages();", json::array({"walls and roof", "first"})),
              json::array({"walls and roof", "first"}));
    EXPECT_EQ(commit_messages(), (std::vector<std::string>{"walls and roof", "first"}));
    EXPECT_EQ(eventually("return working().classList.contains('clean');", true), true);

    // Typed, then a click elsewhere in the window: that commits too.
    karvo::test::write_file(folder / "doors.dwg", "doors");
    ASSERT_EQ(eventually("return workingInput() !== null;", true), true);
    EXPECT_EQ(page("type(workingInput(), 'doors'); await settle(); clickElsewhere(); return null;"), json());
    EXPECT_EQ(eventually("return messages();", json::array({"doors", "walls and roof", "first"})),
              json::array({"doors", "walls and roof", "first"}));
    EXPECT_EQ(commit_messages(), (std::vector<std::string>{"doors", "walls and roof", "first"}));
}

TEST_F(TimelineGuiTest, FiltersByMarkAndSwitchesFromARow) {
    make_project({"first", "second", "third"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app_bodies.set_commit_mark(folder.string(), hash_of("first"), "red"));
    ASSERT_TRUE(app_bodies.set_commit_mark(folder.string(), hash_of("second"), "green"));
    ASSERT_TRUE(app_bodies.set_commit_mark(folder.string(), hash_of("third"), "red"));
    launch();
    ASSERT_FALSE(HasFatalFailure());
    const json all = json::array({"third", "second", "first"});
    ASSERT_EQ(eventually("return messages();", all), all);

    EXPECT_EQ(page("await filterMarks('red'); return messages();"), json::array({"third", "first"}));
    EXPECT_EQ(page("await filterMarks('no mark'); return messages();"), all);

    // A change in the folder refuses the switch; once it is committed away the switch runs.
    karvo::test::write_file(folder / "draft.txt", "draft");
    ASSERT_EQ(eventually("return workingInput() !== null;", true), true);
    EXPECT_EQ(page("rowOf('first').querySelector('.timeline-switch').click(); return null;"), json());
    EXPECT_EQ(eventually("return toast();", json::array({"Folder changed, create commit first"})),
              json::array({"Folder changed, create commit first"}));
    fs::remove(folder / "draft.txt");
    ASSERT_EQ(eventually("return working().classList.contains('clean');", true), true);

    EXPECT_EQ(page("rowOf('first').querySelector('.timeline-switch').click(); return null;"), json());
    EXPECT_EQ(eventually("return toast();", json::array({"Switch commit successful", "Commit switched to:first\n"})),
              json::array({"Switch commit successful", "Commit switched to:first\n"}));
    EXPECT_EQ(eventually("return rowOf('first').dataset.active;", "true"), json("true"));
    EXPECT_TRUE(fs::exists(folder / "first.txt"));
    EXPECT_FALSE(fs::exists(folder / "second.txt"));
    EXPECT_FALSE(fs::exists(folder / "third.txt"));
    const auto active = app_bodies.get_active_commit(folder.string());
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, json(hash_of("first")));
}

TEST_F(TimelineGuiTest, ASplitLeadsToTheLogicMapTheChoiceStaysAndAFailedRewordShowsItsToast) {
    make_project({"first", "second"});
    ASSERT_FALSE(HasFatalFailure());
    // Back to "first" and a commit there: "first" now has two children.
    ASSERT_TRUE(app_bodies.switch_commit(folder.string(), hash_of("first")));
    commit_file("branch");
    ASSERT_FALSE(HasFatalFailure());
    // A remote reference to "second": rewording it is refused by the library, a real failure.
    karvo::test::write_file(folder / ".karvo" / "refs" / "remotes" / "origin", hash_of("second"));
    launch();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return messages().length;", 3), 3);

    EXPECT_EQ(page(R"(
        const row = rowOf('second');
        row.querySelector('.timeline-reword').click();
        await settle();
        type(row.querySelector('input'), 'second, reworded');
        pressEnter(row.querySelector('input'));
        return null;)"),
              json());
    EXPECT_EQ(
        eventually("return toast();", json::array({"Failed to edit commit", "permission denied to touch remote ref"})),
        json::array({"Failed to edit commit", "permission denied to touch remote ref"}));
    EXPECT_EQ(eventually("return rowOf('second')?.querySelector('input') ?? null;", json()), json());
    // The row's message can come back a moment after its input goes.
    EXPECT_EQ(eventually("return messages().includes('second');", json(true)), json(true));

    EXPECT_EQ(page("return [...document.querySelectorAll('.timeline-split')].map((split) => "
                   "split.closest('.timeline-commit-row')"
                   ".querySelector('.timeline-message-text').textContent.trim());"),
              json::array({"first"}));
    EXPECT_EQ(page("rowOf('first').querySelector('.timeline-split').click(); return null;"), json());
    EXPECT_EQ(eventually("return document.getElementById('relationship-graph-container') !== null;", true), true);

    // The choice outlives the page: loaded again it shows the logic map, and after the switch back the timeline.
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.reload(); return null;"));
    EXPECT_EQ(eventually("return document.getElementById('relationship-graph-container') !== null;", true), true);
    ASSERT_EQ(eventually("return button(document, 'Timeline') !== undefined;", true), true);
    EXPECT_EQ(page("click(document, 'Timeline'); return null;"), json());
    EXPECT_EQ(eventually("return working() !== null;", true), true);
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.reload(); return null;"));
    EXPECT_EQ(eventually("return working() !== null && messages().length;", 3), 3);
}

class TimelineLanguageGuiTest : public TimelineGuiTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(TimelineLanguageGuiTest, ShowsACleanFolderAndAChangedOne) {
    const auto& texts = GetParam();
    // An empty folder: without commits any file in it would count as a change.
    folder = temp / "work" / "alpha";
    fs::create_directories(folder);
    const auto id = app_bodies.initialize_repository(folder.string(), "Alpha");
    ASSERT_TRUE(id && id->is_string()) << (id ? id->dump() : id.error());
    project_id = id->get<std::string>();
    launch(texts);
    ASSERT_FALSE(HasFatalFailure());
    // Without commits: the guidance to the folder, and one row saying there are none.
    EXPECT_EQ(eventually("return working().classList.contains('clean') && working().textContent;",
                         texts.clean + texts.guidance + folder.string() + texts.modify_the_file),
              json(texts.clean + texts.guidance + folder.string() + texts.modify_the_file));
    EXPECT_EQ(page("return document.querySelector('.timeline-no-commits')?.innerText.trim() ?? null;"),
              json(texts.no_commits));
    EXPECT_TRUE(save_screenshot("main", "timeline-no-commits-" + texts.language + ".png"));

    for (const auto* message : {"plan", "walls", "roof"}) commit_file(message);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app_bodies.set_commit_mark(folder.string(), hash_of("walls"), "green"));
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.reload(); return null;"));
    ASSERT_EQ(eventually("return messages().length;", 3), 3);
    EXPECT_EQ(eventually("return working().classList.contains('clean') && working().innerText.trim();", texts.clean),
              json(texts.clean));
    EXPECT_TRUE(save_screenshot("main", "timeline-clean-" + texts.language + ".png"));

    karvo::test::write_file(folder / "doors.dwg", "doors");
    karvo::test::write_file(folder / "plans" / "stairs.dwg", "stairs");
    karvo::test::write_file(folder / "plan.txt", "plan, changed");
    EXPECT_EQ(eventually("return workingInput()?.placeholder ?? null;", texts.placeholder), json(texts.placeholder));
    EXPECT_TRUE(save_screenshot("main", "timeline-changes-" + texts.language + ".png"));
    EXPECT_EQ(page("openChanges(); await settle(); return changeNames();"),
              json::array({"doors.dwg", "stairs.dwg", "plan.txt"}));
    EXPECT_TRUE(save_screenshot("main", "timeline-change-list-" + texts.language + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, TimelineLanguageGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return info.param.language == "en-US" ? "English" : "Chinese"; });

// A commit record that does not have the commit form (here without its tree) never reaches the table.
TEST_F(TimelineGuiTest, AMalformedCommitRecordShowsTheErrorPage) {
    real_bodies = nullptr;
    const json project = {{"id", "broken"},   {"last_modified", nullptr},  {"location", (temp / "broken").string()},
                          {"name", "Broken"}, {"location_existing", true}, {"description", ""}};
    bodies.behaviour = [&](const std::string& method) -> commands::CommandAnswer {
        if (method == "get_project") return project;
        if (method == "get_projects") return json::array({project});
        if (method == "get_commits") {
            return json::array({{{"author", "test"},
                                 {"hash", std::string(64, 'a')},
                                 {"message", "no tree\n"},
                                 {"parents", json::array()},
                                 {"time", "2024-05-01T10:00:00Z"}}});
        }
        if (method == "get_active_commit") return std::string(64, 'a');
        if (method == "need_commit") return json::array({false, json::object()});
        if (method == "get_lock_status") return false;
        return nullptr;
    };
    project_id = "broken";
    launch(kEnglish, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(eventually("return document.querySelector('.error-page h1')?.textContent ?? null;", "Oops!"),
              json("Oops!"));
    EXPECT_EQ(page("return document.querySelector('.error-page i').textContent;"),
              json("Invalid commit record: \"tree\" must be a text"));
    EXPECT_EQ(page("return document.querySelector('.timeline-view');"), json());
}

// A history of 10,000 commits: the time from opening the page to its first drawn rows, and the frames
// while the table scrolls to its end. Minutes of set-up, so it runs only when TEMBRIVOL_TIMELINE_FIGURE
// is set.
TEST_F(TimelineGuiTest, TenThousandCommitsScrollSmoothly) {
    if (std::getenv("TEMBRIVOL_TIMELINE_FIGURE") == nullptr) GTEST_SKIP() << "set TEMBRIVOL_TIMELINE_FIGURE to measure";
    // One real commit, then 9,999 more written straight into the store on top of it, each with
    // the same tree: the page reads them as it reads any history.
    make_project({"commit 1"});
    ASSERT_FALSE(HasFatalFailure());
    auto repo = karvo::open_repository(folder, false);
    ASSERT_TRUE(repo);
    auto first = karvo::get_commit(*repo, hash_of("commit 1"));
    ASSERT_TRUE(first);
    std::string parent = first->hash;
    for (int i = 2; i <= 10000; ++i) {
        auto next =
            karvo::Commit::hash_object(first->tree, {parent}, first->time + std::chrono::seconds(i), "test",
                                       "commit " + std::to_string(i) + "\n", karvo::paths::objects_dir(*repo), true);
        ASSERT_TRUE(next);
        parent = next->hash;
    }
    auto head = karvo::get_head(*repo);
    ASSERT_TRUE(head);
    ASSERT_TRUE(karvo::update_reference(*repo, karvo::RefType::LocalHead, *head, parent));
    ASSERT_TRUE(karvo::write_active_commit(*repo, parent));

    launch();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eventually("return messages()[0] ?? null;", "commit 10000", std::chrono::seconds(120)),
              json("commit 10000"));
    std::cout
        << "10,000 commits: first rows drawn "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - navigated).count()
        << " ms after the page was sent to the project\n";

    // Each step moves the scroll bar and hands the scroll to the table at once (the view would get it at
    // its next rendering update, which a virtual display paces as it likes), then waits until the rows
    // now in view are drawn and laid out: the work one scroll costs the page. First twenty jumps of a
    // twentieth of the way down, then sixty wheel steps of five rows back up.
    const auto figure = page(R"(
        const scroller = document.querySelector('.timeline-scroller');
        const step = async (move, wantedRow) => {
            const started = performance.now();
            move();
            scroller.dispatchEvent(new Event('scroll'));
            const top = Math.min(9999, Math.floor(Math.max(0, scroller.scrollTop - 56) / 52));
            const wanted = 'commit ' + (10000 - wantedRow(top));
            while (!messages().includes(wanted)) await new Promise((resolve) => setTimeout(resolve, 0));
            scroller.getBoundingClientRect();
            return performance.now() - started;
        };
        const jumps = [];
        for (let i = 1; i <= 20; i++) {
            jumps.push(await step(() => { scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * i / 20; }, (top) => top));
        }
        const lastAtEnd = messages().at(-1);
        const drawn = document.querySelectorAll('.timeline-commit-row').length;
        // The wheel waits for the rows drawn ahead of the view too (ten beyond its top).
        const wheel = [];
        for (let i = 1; i <= 60; i++) wheel.push(await step(() => { scroller.scrollTop -= 5 * 52; }, (top) => Math.max(0, top - 10)));
        const median = (times) => Math.round(times.sort((a, b) => a - b)[Math.floor(times.length / 2)]);
        return {jump_median_ms: median(jumps), jump_worst_ms: Math.round(jumps.at(-1)), wheel_median_ms: median(wheel),
                wheel_worst_ms: Math.round(wheel.at(-1)), drawn, last: lastAtEnd};)");
    ASSERT_TRUE(figure);
    std::cout << "10,000 commits, 20 jumps to the end, then 60 wheel steps of 5 rows back: " << figure->dump() << "\n";
    EXPECT_EQ((*figure)["last"], json("commit 1"));
    EXPECT_LT((*figure)["drawn"].get<int>(), 80);
}

}  // namespace
}  // namespace tembrivol::gui_test
