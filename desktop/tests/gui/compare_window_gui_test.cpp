// The comparison window as people meet it: the real application on a temporary home, a real project
// with two commits, the window opened at its route as the project page opens it, and the page driven
// like a person (clicks on the arrows and boxes, the Escape key, the main window's Mini button).

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One label serves all these tests, so a window has to be gone before the next is opened under it.
constexpr const char* kCompareLabel = "compare-commit-1700000000000";

// Script functions that the tests use through page(). rows gives each row's name and status, and
// tick takes the position of a header box: 0 for Add, 1 for Modify, 2 for Delete. loaded checks
// ready again after two settles, because there is a moment when the commits have arrived but the
// comparison has not yet put up its loader.
constexpr const char* kPageHelpers = R"(
    const rows = () => [...document.querySelectorAll('.compare-body .compare-row')].map((row) =>
        [row.querySelector('.compare-name-text')?.textContent ?? null, row.dataset.status]);
    const boxes = () => [...document.querySelectorAll('.compare-header .checkbox-label')].map((label) => label.textContent);
    // The commits have arrived (the headers show them) and no comparison is running.
    const ready = () => (document.querySelector('.compare-source .commit-title-text')?.textContent ?? '') !== ''
        && document.querySelector('.compare-loader') === null;
    const loaded = async () => {
        if (!ready()) return false;
        await settle();
        await settle();
        return ready();
    };
    const tick = (index) => document.querySelectorAll('.compare-header [role=checkbox]')[index].click();
    const press = (key) => document.dispatchEvent(new KeyboardEvent('keydown', {key, code: key, bubbles: true, cancelable: true}));
)";

// The box labels are in header order and carry the counts for the project that make_project
// builds.
struct Texts {
    std::string language;
    std::vector<std::string> boxes;
};

// GoogleTest finds this function by the type's namespace and uses it to print the parameter;
// without it a failure would show raw bytes.
void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

// From the first commit to the second, front.dwg and side.dwg are added, plan.txt is modified and
// old.txt is deleted, which gives 2, 1 and 1.
const Texts kEnglish{"en-US", {"Add 2", "Modify 1", "Delete 1"}};
const Texts kChinese{"zh-CN", {"新增 2", "修改 1", "删除 1"}};

// A test calls launch, then open_compare with two hashes, then rows_once_loaded before it looks at
// the page. Launching fills in folder, project_id, first and second, so those are empty until
// then.
class CompareWindowGuiTest : public SharedDataGuiTest {
protected:
    CompareWindowGuiTest() {
        page_helpers = kPageHelpers;
        page_window = kCompareLabel;
    }

    // A project whose first commit holds old.txt and plan.txt and whose second commit has lost
    // old.txt, changed plan.txt and gained a folder with two files.
    void make_project() {
        folder = temp / "work" / "alpha";
        karvo::test::write_file(folder / "old.txt", "old");
        karvo::test::write_file(folder / "plan.txt", "plan one");
        const auto id = app_bodies.initialize_repository(folder.string(), "Alpha");
        ASSERT_TRUE(id && id->is_string()) << (id ? id->dump() : id.error());
        project_id = id->get<std::string>();
        ASSERT_TRUE(app_bodies.commit(folder.string(), "first", "test"));
        fs::remove(folder / "old.txt");
        karvo::test::write_file(folder / "plan.txt", "plan two, longer");
        karvo::test::write_file(folder / "drawings" / "front.dwg", "front");
        karvo::test::write_file(folder / "drawings" / "side.dwg", "side");
        ASSERT_TRUE(app_bodies.commit(folder.string(), "second", "test"));
        const auto commits = app_bodies.get_commits(folder.string());
        ASSERT_TRUE(commits && commits->is_array());
        // The commits are told apart by message, so the order in which they are listed does not
        // matter.
        for (const auto& commit : *commits) {
            const auto message = commit["message"].get<std::string>();
            (message.starts_with("first") ? first : second) = commit;
        }
        // Both start as null, so this catches a commit that was not listed.
        ASSERT_TRUE(first.is_object() && second.is_object());
    }

    void launch(const Texts& texts = kEnglish) {
        // The language is written before the application starts, so the interface finds it when it
        // loads.
        karvo::test::write_file(app_data / ".settings.dat", json({{"language", texts.language}}).dump());
        make_project();
        // A failed ASSERT in make_project returns only from that function. Without this check the
        // application would start on half a project; the tests check again after launch for the
        // same reason.
        if (HasFatalFailure()) return;
        start();
        wait_for_page("main");
    }

    // Opens the window as the project page does, the first commit as the source.
    void open_compare(const std::string& source, const std::string& target) {
        // The direction of the comparison comes from the address, so exchanging the two arguments
        // exchanges added and deleted.
        const auto address = "/compare-commit?project_id=" + project_id + "&source=" + source + "&target=" + target;
        ASSERT_EQ(call("main", "plugin:window|create",
                       {{"label", kCompareLabel},
                        {"url", address},
                        {"title", "Compare commits"},
                        {"width", 900},
                        {"minWidth", 900},
                        {"minHeight", 400}}),
                  json({{"ok", nullptr}}));
        wait_for_page(kCompareLabel);
    }

    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. If the page
    // gives no answer the result is null, which matches none of the expected lists.
    json rows_once_loaded() {
        EXPECT_EQ(eventually("return await loaded();", true), true);
        return page("return rows();").value_or(json());
    }

    fs::path folder;
    std::string project_id;
    json first;
    json second;
};

TEST_F(CompareWindowGuiTest, ListsFilesFromTheFirstCommitToTheSecondAndExchangesThem) {
    launch();
    ASSERT_FALSE(HasFatalFailure());
    open_compare(first["hash"], second["hash"]);
    const json from_first = json::array({json::array({"front.dwg", "Added"}), json::array({"old.txt", "Deleted"}),
                                         json::array({"plan.txt", "Modified"}), json::array({"side.dwg", "Added"})});
    // The folder "drawings" is not listed; its two files are.
    EXPECT_EQ(rows_once_loaded(), from_first);
    EXPECT_EQ(page("return boxes();"), json(kEnglish.boxes));

    // Exchanging the commits turns Added into Deleted and back while Modified stays, so the counts
    // go from 2, 1, 1 to 1, 1, 2.
    EXPECT_EQ(page("document.querySelector('.compare-arrow').click(); await settle(); return [rows(), boxes()];"),
              json::array({json::array({json::array({"front.dwg", "Deleted"}), json::array({"old.txt", "Added"}),
                                        json::array({"plan.txt", "Modified"}), json::array({"side.dwg", "Deleted"})}),
                           json::array({"Add 1", "Modify 1", "Delete 2"})}));
    // There are two arrows and either one exchanges the commits, so clicking the second restores
    // the first listing.
    EXPECT_EQ(page("document.querySelectorAll('.compare-arrow')[1].click(); await settle(); return rows();"),
              from_first);

    // Only "Modify" ticked, then nothing ticked: every changed file again.
    EXPECT_EQ(page("tick(0); tick(2); await settle(); return rows();"),
              json::array({json::array({"plan.txt", "Modified"})}));
    // All three boxes start ticked: the clicks above cleared Add and Delete, and this one clears
    // Modify. With none left, the list is not filtered.
    EXPECT_EQ(page("tick(1); await settle(); return rows();"), from_first);
}

TEST_F(CompareWindowGuiTest, EscapeClosesTheWindowAndMiniModeClosesEveryComparison) {
    launch();
    ASSERT_FALSE(HasFatalFailure());
    open_compare(first["hash"], second["hash"]);
    rows_once_loaded();
    // Another key goes first; the window must still be there for the Escape script to run in it.
    page("press('Enter'); return null;");
    page("press('Escape'); return null;");
    EXPECT_TRUE(wait_until([&] { return !gtk().windows().has_window(kCompareLabel); }, 10s)) << "Escape left it open";

    open_compare(second["hash"], first["hash"]);
    rows_once_loaded();
    // The button is found by its text, and the script throws if it is missing, so a changed title
    // bar is not mistaken for a window that failed to close. The empty json() equals the null that
    // the script returns.
    ASSERT_EQ(js("main", R"(
        const mini = [...document.querySelectorAll('.title-bar button')].find((b) => b.textContent.trim() === 'Mini');
        if (!mini) throw new Error('no Mini button');
        mini.click();
        return null;)"),
              json());
    EXPECT_TRUE(wait_until([&] { return !gtk().windows().has_window(kCompareLabel); }, 10s))
        << "mini mode left it open";
}

TEST_F(CompareWindowGuiTest, AComparisonThatFailsLeavesOnlyThePlaceholderRow) {
    launch();
    ASSERT_FALSE(HasFatalFailure());
    // The second commit's tree object goes missing from the store: the commits still list, the
    // comparison fails.
    const auto tree = second["tree"].get<std::string>();
    std::vector<fs::path> tree_files;
    // The folder name and file name are joined before the search, so an object stored as ab/cdef
    // is found under the hash abcdef. The paths are collected first and removed afterwards, so
    // that the folder is not changed while it is being walked.
    for (const auto& entry : fs::recursive_directory_iterator(folder / ".karvo")) {
        const auto joined = entry.path().parent_path().filename().string() + entry.path().filename().string();
        if (entry.is_regular_file() && joined.find(tree) != std::string::npos) tree_files.push_back(entry.path());
    }
    ASSERT_FALSE(tree_files.empty()) << "tree object of " << tree << " not found";
    for (const auto& file : tree_files) fs::remove(file);
    // Shows that the comparison really is broken before the window is opened; otherwise the page
    // check would prove nothing about failures.
    ASSERT_FALSE(app_bodies.diff_commits(folder.string(), first["hash"], second["hash"]))
        << "the comparison still works";

    open_compare(first["hash"], second["hash"]);
    // The placeholder is a single row with an empty name and the status Unchanged, and its
    // remaining cells each show a slash.
    EXPECT_EQ(rows_once_loaded(), json::array({json::array({"", "Unchanged"})}));
    EXPECT_EQ(
        page("return document.querySelector('.compare-body .compare-row').innerText.split(/\\s+/).filter(Boolean);"),
        json::array({"/", "/", "/"}));
}

// Two commits that differ in 50,000 files: the time from the window's creation to its first drawn
// rows. Minutes of set-up, so it runs only when TEMBRIVOL_COMPARE_FIGURE is set.
TEST_F(CompareWindowGuiTest, FiftyThousandChangedFilesAreDrawnSoon) {
    if (std::getenv("TEMBRIVOL_COMPARE_FIGURE") == nullptr) GTEST_SKIP() << "set TEMBRIVOL_COMPARE_FIGURE to measure";
    launch();
    ASSERT_FALSE(HasFatalFailure());
    // The files are spread over 100 folders of 500 each; number 1234, for example, becomes
    // d34/f1234.txt.
    for (int i = 0; i < 50000; ++i) {
        karvo::test::write_file(folder / ("d" + std::to_string(i % 100)) / ("f" + std::to_string(i) + ".txt"),
                                std::to_string(i));
    }
    ASSERT_TRUE(app_bodies.commit(folder.string(), "many", "test"));
    const auto commits = app_bodies.get_commits(folder.string());
    ASSERT_TRUE(commits && commits->is_array());
    std::string many;
    for (const auto& commit : *commits) {
        if (commit["message"].get<std::string>().starts_with("many")) many = commit["hash"];
    }
    ASSERT_FALSE(many.empty());

    // The clock starts before the window is requested, so loading the page and running the
    // comparison both count.
    const auto created = std::chrono::steady_clock::now();
    open_compare(second["hash"], many);
    // The wait allows far more than the two-second limit below, so a slow run still reports its
    // time instead of just timing out.
    ASSERT_TRUE(wait_until(
        [&] {
            return page(
                       "return document.querySelectorAll('.compare-body .compare-row[data-status=Added]').length > "
                       "0;") == json(true);
        },
        60s));
    const auto drawn =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - created);
    // The source is the second commit, so the new files are the whole difference and nothing is
    // modified or deleted.
    EXPECT_EQ(page("return boxes();"), json::array({"Add 50000", "Modify 0", "Delete 0"}));
    std::cout << "50,000 changed files: first rows drawn " << drawn.count() << " ms after the window was created\n";
    EXPECT_LT(drawn, 2s);
    // Scrolling to the end draws the last rows without drawing the others.
    EXPECT_EQ(page(R"(
        const table = document.querySelector('.compare-table');
        table.scrollTop = table.scrollHeight;
        await settle(); await settle();
        return document.querySelectorAll('.compare-body .compare-row').length < 200;)"),
              json(true));
}

// The parameter is added in a subclass so that the tests of the base fixture run once and not once
// per language.
class CompareWindowScreensGuiTest : public CompareWindowGuiTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(CompareWindowScreensGuiTest, TheWindowInItsLanguage) {
    const Texts& texts = GetParam();
    launch(texts);
    ASSERT_FALSE(HasFatalFailure());
    open_compare(first["hash"], second["hash"]);
    // Two added, one modified and one deleted file make four rows. The rows are awaited before the
    // screenshot, so it shows the finished list.
    EXPECT_EQ(rows_once_loaded().size(), 4u);
    EXPECT_EQ(page("return boxes();"), json(texts.boxes));
    EXPECT_TRUE(save_screenshot(kCompareLabel, "compare-window-" + texts.language + ".png"));
}

// Test names may not contain a hyphen, so the language codes are turned into words.
INSTANTIATE_TEST_SUITE_P(CompareWindow, CompareWindowScreensGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return info.param.language == "en-US" ? "English" : "Chinese"; });

}  // namespace
}  // namespace tembrivol::gui_test
