// The project list and its dialogs as people meet them: the real application on a temporary home
// with real projects in temporary folders, driven through the page (clicks, keys, typed text),
// with the shell's choosers answered by the test hook. Each test checks what reached the disk and
// the registry, not only what the page shows.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <deque>

#include "commands/vcs/projects/registry_paths.hpp"
#include "gui/real_application_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Helpers of this page's scripts beside the person's own: a field found by its label, a box
// ticked, a key pressed on the focused element.
constexpr const char* kPageHelpers = R"(
    const field = (root, label) => (root ?? document).querySelector(`input[aria-label="${label}"]`)
        ?? [...(root ?? document).querySelectorAll('label')].find((l) => l.textContent.startsWith(label))?.querySelector('input');
    const tick = (root, text) => {
        const box = [...(root ?? document).querySelectorAll('label')].find((l) => l.textContent.trim() === text)?.querySelector('[role=checkbox]');
        if (!box) throw new Error('no checkbox ' + text);
        box.click();
    };
    const press = (key, target = document.activeElement) =>
        target.dispatchEvent(new KeyboardEvent('keydown', {key, code: key, bubbles: true, cancelable: true}));
)";

// The strings one language's run looks for on the page. The constants below fill it by position
// and each field is a std::string, so two values swapped there still compile and show up only as
// failed lookups. A new field needs its place in both constants.
struct Texts {
    std::string language;
    std::string no_projects;
    std::string create_project;
    std::string confirm;
    std::string rename_project;
    std::string delete_project;
    std::string relink;
    std::string remove_it;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Texts. A
// parameter then prints as "zh-CN" instead of a dump of its bytes.
void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

const Texts kEnglish{"en-US",          "No projects",    "Create Project", "Confirm",
                     "Rename Project", "Delete Project", "Relink",         "Remove it"};
const Texts kChinese{"zh-CN", "暂无项目", "创建项目", "确认", "重命名项目", "删除项目", "重新关联", "移除项目"};

// The fixture for the tests below. A test prepares folders and registered projects, calls launch,
// then queues chooser answers and drives the page. The queue and the record of requests are shared
// with the chooser hook that launch installs. Disk and registry are read through the helpers here,
// past the page.
class ProjectListGuiTest : public SharedDataGuiTest {
protected:
    // Set in the constructor so that field, tick and press are there before the first page script
    // runs.
    ProjectListGuiTest() { page_helpers = kPageHelpers; }

    // Starts the application and returns with the project list drawn. The language is written to
    // the settings before start, so it is in place from the beginning. Folders and projects that
    // should be in the first list must exist before this call.
    void launch(const Texts& texts = kEnglish, std::vector<std::string> argv = {"tembrivol"}) {
        karvo::test::write_file(app_data / ".settings.dat", json({{"language", texts.language}}).dump());
        start(std::move(argv));
        // The shell's choosers answer from the test's queue, cancelled when it is empty.
        dialogs().answer_requests_with(
            [this](const services::FileDialogRequest& request) -> std::optional<std::string> {
                // Recorded before the queue is looked at, so a request that ends up cancelled is
                // in the record too.
                asked.push_back(request);
                if (answers.empty()) return std::nullopt;
                // Copied out first, as pop_front destroys the element that front refers to. The
                // copy may itself be nullopt, which cancels this one request while later answers
                // stay queued.
                auto answer = answers.front();
                answers.pop_front();
                return answer;
            });
        // The script that clears the storage runs in the page, so the page must be there first.
        // The reload after it makes the page start again with the storage already empty.
        wait_for_page("main");
        // Web storage outlives a test in this process (the sort, the folder box): each test
        // starts without any.
        ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "localStorage.clear(); location.reload(); return null;"));
        // The list has loaded once the empty page or a row is drawn.
        ASSERT_EQ(eventually("return document.querySelector('.empty-project-list, .project-row') !== null;", true),
                  true);
    }

    // Writes a file named after the message and commits it straight through the application's
    // bodies, not the page. Each new message gives a new file, so there is something to commit:
    // "second" leaves second.txt holding "second", which a test can read back later.
    void commit(const fs::path& folder, const std::string& message) {
        karvo::test::write_file(folder / (message + ".txt"), message);
        const auto made = app_bodies.commit(folder.string(), message, "test");
        ASSERT_TRUE(made) << made.error();
    }

    // The registry as an object from name to location, so a comparison does not depend on the
    // order of the list. Two projects with one name would fall together, the later one winning;
    // tests give their projects different names. A failed read is reported and gives an empty
    // object.
    json projects() {
        const auto listed = app_bodies.get_projects();
        EXPECT_TRUE(listed) << listed.error();
        json by_name = json::object();
        if (listed) {
            for (const auto& project : *listed) by_name[project["name"].get<std::string>()] = project["location"];
        }
        return by_name;
    }

    // A failed read or an answer that is not an array counts as 0, so a test expecting one or two
    // commits fails there without a crash.
    size_t commit_count(const fs::path& folder) {
        const auto commits = app_bodies.get_commits(folder.string());
        return commits && commits->is_array() ? commits->size() : 0;
    }

    // Clicks `text` inside the open dialog (or the page without one) and expects no script error.
    void click(const std::string& text) {
        // The script ends in null, so json() means it ran to its end. Anything else fails and
        // prints the text that was to be clicked.
        EXPECT_EQ(page("click(dialog(), text); return null;", {{"text", text}}), json()) << text;
    }

    // Null when no dialog is open, when it has no heading, and also when the script itself failed,
    // because value_or turns that into null.
    json open_dialog_title() {
        return page("return dialog()?.querySelector('h2')?.textContent ?? null;").value_or(json());
    }

    // Gives back what the wait ended with, so callers compare it with the title once more and a
    // failure shows what was there instead.
    json wait_for_dialog(const std::string& title) {
        return eventually("return dialog()?.querySelector('h2')?.textContent ?? null;", title);
    }

    // The title of the dialog that opens, whichever it is; null when none opens in time.
    json wait_for_any_dialog() {
        // Filled by reference from inside the wait, so it keeps the last reading. The result of
        // wait_until is not needed: after a timeout the title is simply still null.
        json title;
        wait_until([&] {
            title = open_dialog_title();
            return !title.is_null();
        });
        return title;
    }

    // The rename checks wait here after Confirm, before they read the registry and the disk, as
    // the page does its work after the click has returned.
    void wait_for_no_dialog() { EXPECT_EQ(eventually("return dialog() === null;", true), true); }

    // Types into the dialog's field, lets the page settle and reads the value back, so a field
    // that changed or dropped characters fails here. Names that are refused only on Confirm, such
    // as "a:b", still pass.
    void type_name(const std::string& label, const std::string& name) {
        EXPECT_EQ(page("type(field(dialog(), label), name); await settle(); return field(dialog(), label).value;",
                       {{"label", label}, {"name", name}}),
                  json(name));
    }

    // Opens the title bar's project menu with the Enter key and clicks an item. Both waits are
    // bounded, 100 and 40 rounds of settle. If the button never shows, trigger() is null, press
    // throws, and the expectation reports the script error. The item is sought in the whole
    // document, not only inside the title bar.
    void open_project_menu_item(const std::string& item) {
        EXPECT_EQ(page(R"(
            // As a person would, wait for the project to be shown before using its menu.
            const trigger = () => document.querySelector('.title-bar .project-name') && document.querySelector('.title-bar button[aria-label=project]');
            for (let i = 0; i < 100 && !trigger(); i++) await settle();
            press('Enter', trigger());
            for (let i = 0; i < 40 && !button(document, item); i++) await settle();
            click(document, item);
            return null;)",
                       {{"item", item}}),
                  json());
    }

    // The first form error in the open dialog, or null when there is none; tests use the null to
    // check that an earlier refusal has gone.
    json path_message() {
        return page("return dialog()?.querySelector('.form-error')?.textContent ?? null;").value_or(json());
    }

    // True only for a button that exists and is enabled. A missing button gives false as well,
    // since undefined is not equal to false, so a false result alone does not prove that the
    // button is there.
    json confirm_enabled(const std::string& confirm = "Confirm") {
        return page("return button(dialog(), text)?.disabled === false;", {{"text", confirm}}).value_or(json());
    }

    json location() { return page("return location.pathname;").value_or(json()); }

    // Saves the main window under the name and the language, for example "project-list-zh-CN.png",
    // so the runs in two languages do not overwrite each other. A picture that cannot be saved
    // fails the test.
    void screenshot(const std::string& name, const Texts& texts) {
        EXPECT_TRUE(save_screenshot("main", name + "-" + texts.language + ".png"));
    }

    // Answers for the choosers, first in, first out. Push one before the click that opens the
    // chooser; with none queued the chooser is cancelled.
    std::deque<std::optional<std::string>> answers;
    // Every request the choosers received in this test, oldest first, cancelled ones included.
    std::vector<services::FileDialogRequest> asked;
};

TEST_F(ProjectListGuiTest, CreatesFromTheTitleBarOnlyWhereNoLinkedProjectIsInTheWay) {
    const fs::path work = temp / "work";
    register_project(work / "alpha", "Alpha");
    register_project(work / "beta", "Beta");
    // A folder inside a linked project, for the refusal about the parent folder; "new one" below
    // lies beside the projects and is the one that is accepted.
    fs::create_directories(work / "alpha" / "sub");
    fs::create_directories(work / "new one");
    launch();

    EXPECT_EQ(page("document.getElementById('create-project-button').click(); return null;"), json());
    ASSERT_EQ(wait_for_dialog("Create Project"), json("Create Project"));
    struct Refusal {
        fs::path folder;
        std::string message;
    };
    const std::string alpha = (work / "alpha").string();
    const std::string beta = (work / "beta").string();
    // Both projects lie in "work"; the message names the first in the list's order.
    const std::string children = "There are projects already linked with this path. The linked paths are\"";
    // Each folder with the message it must bring. Spaces and quotes are compared exactly. The
    // order matters too: the check of the chooser's start folder after the loop relies on "work"
    // being third and "alpha" fourth.
    const Refusal refusals[] = {
        {"/", "Creating a project in the root directory can cause system errors"},
        {work / "alpha" / "sub",
         "The parent folder of this path is already linked with a project. The linked paths are\"" + alpha + "\" "},
        {work, children},
        {work / "alpha", "This path is already linked with a project"},
    };
    // The button reads "Select" only until a first folder is chosen. A refused folder counts as
    // chosen, so from the second round on it reads "Reselect".
    bool first = true;
    for (const auto& refusal : refusals) {
        answers.push_back(refusal.folder.string());
        click(first ? "Select" : "Reselect");
        first = false;
        json message;
        // The message of the previous refusal can still be showing, so wait for one that begins as
        // expected. The beginning is enough here because the message for "work" has an ending that
        // varies; the full text is compared below.
        wait_until([&] {
            message = path_message();
            return message.is_string() && message.get<std::string>().starts_with(refusal.message);
        });
        if (refusal.message == children) {
            EXPECT_TRUE(message == json(children + alpha + "\" and2 other paths") ||
                        message == json(children + beta + "\" and2 other paths"))
                << message;
        } else {
            EXPECT_EQ(message, json(refusal.message)) << refusal.folder;
        }
        // A refused folder must not only show its message but also keep the dialog from being
        // confirmed.
        EXPECT_EQ(confirm_enabled(), json(false)) << refusal.folder;
    }
    // The chooser starts where the last choice was.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked.back().kind, services::FileDialogRequest::Kind::OpenFolder);
    // The last request is the fourth. It was made while the third choice, "work", still stood in
    // the dialog, so it starts there and not in "alpha", which was only the answer to it.
    EXPECT_EQ(asked.back().default_path, work.string());

    answers.push_back((work / "new one").string());
    click("Reselect");
    // The name is proposed from the last part of the path. Waiting for it also makes sure the new
    // choice has arrived before the form is submitted.
    ASSERT_EQ(eventually("return field(dialog(), 'Project Name')?.value ?? null;", "new one"), json("new one"));
    EXPECT_EQ(path_message(), json());
    // Submitted from the name field, as Enter there does.
    EXPECT_EQ(page("field(dialog(), 'Project Name').form.requestSubmit(); return null;"), json());
    // The id is computed from the folder's path, so the test can work out the project's address
    // without asking the page.
    const std::string id = commands::project_id((work / "new one").string());
    EXPECT_EQ(eventually("return location.pathname;", "/project/" + id), json("/project/" + id));
    wait_for_no_dialog();
    EXPECT_EQ(projects(),
              json({{"Alpha", alpha}, {"Beta", (work / "beta").string()}, {"new one", (work / "new one").string()}}));
    EXPECT_TRUE(fs::is_directory(work / "new one" / ".karvo"));
}

TEST_F(ProjectListGuiTest, StartedToCreateAProjectTheListOpensTheDialogForThatFolder) {
    // On Linux a folder's name may end with a quote; it stays as it is.
    const fs::path folder = temp / "work" / "new plans \"draft\"";
    // The folder must be there before launch, as the dialog for it opens without any click in the
    // page.
    fs::create_directories(folder);
    launch(kEnglish, {"tembrivol", "--args", "create_project", folder.string()});
    ASSERT_EQ(wait_for_dialog("Create Project"), json("Create Project"));
    EXPECT_EQ(eventually("return dialog().querySelector('.path-field input')?.value ?? null;", folder.string()),
              json(folder.string()));
    // Once the dialog has the folder, no start arguments may remain in the session storage. The
    // clearing in launch is not what removes them, since it empties only the local storage.
    EXPECT_EQ(page("return sessionStorage.getItem('setup_args');"), json());
    click("Confirm");
    wait_for_no_dialog();
    // No name was typed: the folder's own name, quotes included, became the project's name.
    EXPECT_EQ(projects(), json({{"new plans \"draft\"", folder.string()}}));
}

TEST_F(ProjectListGuiTest, RenamesWithAndWithoutTheFolderAndKeepsTheHistory) {
    const fs::path folder = temp / "work" / "plans";
    // One project goes through four renames, each starting from the name, folder and ticked box
    // the one before left behind, so the steps cannot be reordered. The two commits made here are
    // the history that must survive.
    const std::string id = register_project(folder, "plans");
    commit(folder, "first");
    commit(folder, "second");
    launch();
    EXPECT_EQ(page("document.querySelector('.project-row').click(); return null;"), json());
    ASSERT_EQ(eventually("return document.querySelector('.title-bar .project-name')?.textContent ?? null;", "plans"),
              json("plans"));

    // The name only.
    open_project_menu_item("Rename Project");
    ASSERT_EQ(wait_for_dialog("Rename Project"), json("Rename Project"));
    // The name field has the focus as soon as the dialog opens, so a person can type at once.
    EXPECT_EQ(page("return document.activeElement === field(dialog(), 'Project Name');"), json(true));
    type_name("Project Name", "Plans for the house");
    click("Confirm");
    wait_for_no_dialog();
    EXPECT_EQ(eventually("return document.querySelector('.title-bar .project-name')?.textContent ?? null;",
                         "Plans for the house"),
              json("Plans for the house"));
    // Only the name in the registry has changed; the location is still the old folder, although
    // the two names now differ.
    EXPECT_EQ(projects(), json({{"Plans for the house", folder.string()}}));

    // The folder's own name with the box ticked: nothing moves, nothing is lost.
    open_project_menu_item("Rename Project");
    ASSERT_EQ(wait_for_dialog("Rename Project"), json("Rename Project"));
    EXPECT_EQ(page("tick(dialog(), 'Synchronizing changes to project folder names'); return null;"), json());
    type_name("Project Name", "plans");
    // With the box ticked, the path shown follows the name. Typing "plans" leads back to the
    // present folder, so source and target of the move are the same path.
    EXPECT_EQ(page("return field(dialog(), 'Project Path').value;"), json(folder.string()));
    click("Confirm");
    wait_for_no_dialog();
    // The id comes from the path, and the path is unchanged, so the address must be too.
    EXPECT_EQ(eventually("return location.pathname;", "/project/" + id), json("/project/" + id));
    EXPECT_EQ(projects(), json({{"plans", folder.string()}}));
    EXPECT_EQ(commit_count(folder), 2u);

    // A new name with the box ticked: the folder moves, the project follows with its history.
    open_project_menu_item("Rename Project");
    ASSERT_EQ(wait_for_dialog("Rename Project"), json("Rename Project"));
    // The box is not ticked again here: tick is a click that toggles, and the choice from the
    // previous rename still holds. Another tick would switch it off and the folder would stay
    // where it is.
    type_name("Project Name", "house");
    click("Confirm");
    wait_for_no_dialog();
    const fs::path moved = temp / "work" / "house";
    // A moved folder has a new path and therefore a new id, so the page has to go to a new
    // address.
    const std::string new_id = commands::project_id(moved.string());
    EXPECT_EQ(eventually("return location.pathname;", "/project/" + new_id), json("/project/" + new_id));
    // The old folder must be gone, which tells a move from a copy.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(projects(), json({{"house", moved.string()}}));
    EXPECT_EQ(commit_count(moved), 2u);
    // The person's own files moved along, not only the history.
    EXPECT_EQ(karvo::test::read_file(moved / "second.txt"), "second");

    // A refused name changes nothing and leaves the dialog open.
    open_project_menu_item("Rename Project");
    ASSERT_EQ(wait_for_dialog("Rename Project"), json("Rename Project"));
    // The colon is one of the characters the message below lists.
    type_name("Project Name", "a:b");
    click("Confirm");
    EXPECT_EQ(eventually("return document.querySelector('.message')?.textContent ?? null;",
                         "The name cannot contain special characters '\\ / : * ? \" <> |'"),
              json("The name cannot contain special characters '\\ / : * ? \" <> |'"));
    EXPECT_EQ(open_dialog_title(), json("Rename Project"));
    // Name and location are still those of the previous rename, so the refusal came before
    // anything was written.
    EXPECT_EQ(projects(), json({{"house", moved.string()}}));
}

TEST_F(ProjectListGuiTest, DeletesFromTheMenuAndRelinksOrRemovesMissingProjects) {
    const fs::path work = temp / "work";
    register_project(work / "kept", "Kept");
    register_project(work / "doomed", "Doomed");
    // The name "Moved" differs from the folder's on purpose of the check below: it shows whether
    // the relink dialog takes the name from the record or from the folder.
    register_project(work / "moved away", "Moved");
    commit(work / "moved away", "first");
    register_project(work / "lost", "Lost");
    // Folders are moved after they are registered and before the launch, so the registry still
    // points to the old places and the list finds two projects missing. "Lost" is moved rather
    // than deleted so that its history can be looked at after the removal.
    fs::rename(work / "moved away", work / "found again");
    fs::rename(work / "lost", temp / "elsewhere");
    launch();
    ASSERT_EQ(eventually("return document.querySelectorAll('.project-row.missing').length;", 2), json(2));

    // Re-link: the moved folder under the project's name, with its history.
    EXPECT_EQ(page(R"(
        const row = [...document.querySelectorAll('.project-row')].find((r) => r.textContent.includes('Moved'));
        click(row, 'Relink');
        return null;)"),
              json());
    ASSERT_EQ(wait_for_dialog("Relink Project"), json("Relink Project"));
    answers.push_back((work / "found again").string());
    click("Select");
    // The record's name is kept; creating a project would have proposed "found again" from the
    // folder.
    ASSERT_EQ(eventually("return field(dialog(), 'Project Name')?.value ?? null;", "Moved"), json("Moved"));
    click("Confirm");
    wait_for_no_dialog();
    EXPECT_EQ(
        eventually("return location.pathname;", "/project/" + commands::project_id((work / "found again").string())),
        json("/project/" + commands::project_id((work / "found again").string())));
    // The commit was made before the folder moved, so finding it here shows that the relink took
    // over the existing history and did not start a new one.
    EXPECT_EQ(commit_count(work / "found again"), 1u);

    // Remove a missing project: only its record goes.
    ASSERT_EQ(eventually("return button(document, 'Project List') !== undefined;", true), true);
    click("Project List");
    EXPECT_EQ(eventually("return location.pathname;", "/"), json("/"));
    // "Moved" has been relinked, so the one missing row left is "Lost", and the selector in the
    // next step can only find that one.
    ASSERT_EQ(eventually("return document.querySelectorAll('.project-row.missing').length;", 1), json(1));
    EXPECT_EQ(page("click(document.querySelector('.project-row.missing'), 'Remove it'); return null;"), json());
    ASSERT_EQ(wait_for_dialog("Confirm remove?"), json("Confirm remove?"));
    click("Confirm");
    wait_for_no_dialog();
    // The folder at its new place still has its history after the record was removed.
    EXPECT_TRUE(fs::is_directory(temp / "elsewhere" / ".karvo"));

    // Delete from the project menu: the record and the history go, the files stay.
    EXPECT_EQ(page(R"(
        [...document.querySelectorAll('.project-row')].find((r) => r.textContent.includes('Doomed')).click();
        return null;)"),
              json());
    ASSERT_EQ(eventually("return document.querySelector('.title-bar .project-name')?.textContent ?? null;", "Doomed"),
              json("Doomed"));
    open_project_menu_item("Delete Project");
    // This title ends in a full-width question mark, while the one for removing a missing project
    // ends in a plain one. The two strings are compared exactly and cannot stand in for each
    // other.
    ASSERT_EQ(wait_for_dialog("Confirm remove？"), json("Confirm remove？"));
    click("Confirm");
    EXPECT_EQ(eventually("return location.pathname;", "/"), json("/"));
    // "Kept" and "Moved" remain.
    EXPECT_EQ(eventually("return document.querySelectorAll('.project-row').length;", 2), json(2));
    // The list may be read again between the record's removal and the end of the history's.
    EXPECT_TRUE(wait_until([&] { return !fs::exists(work / "doomed" / ".karvo"); }));
    EXPECT_TRUE(fs::exists(work / "doomed" / "plan.txt"));
    EXPECT_EQ(projects(), json({{"Kept", (work / "kept").string()}, {"Moved", (work / "found again").string()}}));
}

TEST_F(ProjectListGuiTest, TheSortChosenInTheHeaderHoldsAfterTheWindowLoadsAgain) {
    register_project(temp / "work" / "b", "banana");
    register_project(temp / "work" / "a", "Apple");
    register_project(temp / "work" / "c", "cherry 10");
    register_project(temp / "work" / "d", "cherry 9");
    launch();
    const std::string names = "return [...document.querySelectorAll('.project-row-name')].map((n) => n.textContent);";
    click("Project Name");
    // Numbers in names are compared as numbers. Character by character, "cherry 10" would come
    // before "cherry 9", since 1 sorts before 9. The projects are registered in another order, so
    // this one must come from the sort.
    const json by_name = {"Apple", "banana", "cherry 9", "cherry 10"};
    EXPECT_EQ(eventually(names, by_name), by_name);
    // A second click on the same heading turns the order round.
    click("Project Name");
    const json reversed = {"cherry 10", "cherry 9", "banana", "Apple"};
    EXPECT_EQ(eventually(names, reversed), reversed);

    // Unlike the reload in launch, this one leaves the local storage alone, so the chosen sort is
    // still there to be read.
    ASSERT_NO_FATAL_FAILURE(load_anew(page_window, "location.reload(); return null;"));
    EXPECT_EQ(eventually(names, reversed), reversed);
}

TEST_F(ProjectListGuiTest, ACoverIsPickedCroppedStoredAndShown) {
    const std::string id = register_project(temp / "work" / "plans", "Plans");
    // A 300 by 200 picture: the square cut from it keeps its own resolution, 200 by 200.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 300, 200);
    // The colour is written as red, green, blue and alpha, one byte each; the picture has no alpha
    // channel, so the last byte has no effect.
    gdk_pixbuf_fill(picture, 0x3080e0ff);
    // A lighter band in the middle, so the crop can be seen.
    GdkPixbuf* band = gdk_pixbuf_new_subpixbuf(picture, 100, 50, 100, 100);
    // The band shares its pixels with the picture, so filling it paints the picture itself. It
    // covers 100 to 199 across and 50 to 149 down, the exact middle of 300 by 200.
    gdk_pixbuf_fill(band, 0xf0c040ff);
    g_object_unref(band);
    const fs::path image = temp / "pictures" / "house.png";
    fs::create_directories(image.parent_path());
    ASSERT_TRUE(gdk_pixbuf_save(picture, image.c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);
    launch();

    // The chooser opens straight from the click on the cover, before any dialog, so its answer has
    // to be queued first.
    answers.push_back(image.string());
    EXPECT_EQ(page("document.querySelector('.project-cover-edit').click(); return null;"), json());
    ASSERT_EQ(wait_for_dialog("Modify the project cover"), json("Modify the project cover"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, services::FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked.back().title, "Select an Image");
    // The cropper has its image once the confirm button can be pressed.
    EXPECT_EQ(eventually("return button(dialog(), 'Confirm')?.disabled === false;", true), true);
    save_screenshot("main", "cover-editor-en-US.png");
    click("Confirm");
    wait_for_no_dialog();

    const fs::path cover = app_data / "projects_covers" / (id + ".png");
    // The file is waited for separately, as the closing of the dialog does not by itself say that
    // the cover is on the disk.
    ASSERT_TRUE(wait_until([&] { return fs::exists(cover); }));
    GError* error = nullptr;
    GdkPixbuf* stored = gdk_pixbuf_new_from_file(cover.c_str(), &error);
    // On failure the loader returns null and sets the error, whose message is then shown; the
    // check for null keeps the output itself from failing.
    ASSERT_NE(stored, nullptr) << (error ? error->message : "");
    // 200 is the shorter side of the picture, so the largest square was cut and not scaled.
    EXPECT_EQ(gdk_pixbuf_get_width(stored), 200);
    EXPECT_EQ(gdk_pixbuf_get_height(stored), 200);
    g_object_unref(stored);
    // The row shows the new cover, read from the file.
    EXPECT_EQ(
        eventually(
            "const img = document.querySelector('.project-cover-image.shown'); return img ? img.naturalWidth : null;",
            200),
        json(200));
}

// Adds a language as the parameter to the same fixture. The test must pass it on to launch, whose
// default is English.
class ProjectListScreensGuiTest : public ProjectListGuiTest, public ::testing::WithParamInterface<Texts> {};

// The screens people see, in each language, saved for review: the empty page, a list with a
// missing project, and every dialog.
TEST_P(ProjectListScreensGuiTest, EachScreenInItsLanguage) {
    const Texts& texts = GetParam();
    launch(texts);
    ASSERT_EQ(
        eventually("return document.querySelector('.empty-project-list p')?.textContent ?? null;", texts.no_projects),
        json(texts.no_projects));
    screenshot("project-list-empty", texts);

    // Create from the empty page's own button.
    const fs::path work = temp / "work";
    fs::create_directories(work / "Garden shed");
    // Sought inside the empty page only, so that a button with the same text elsewhere, such as in
    // the title bar, is not the one clicked.
    EXPECT_EQ(page("click(document.querySelector('.empty-project-list'), text); return null;",
                   {{"text", texts.create_project}}),
              json());
    ASSERT_EQ(wait_for_dialog(texts.create_project), json(texts.create_project));
    answers.push_back((work / "Garden shed").string());
    // Found by its place and not by its text, because the chooser button's label is not among the
    // Texts.
    EXPECT_EQ(page("dialog().querySelector('.path-field button').click(); return null;"), json());
    ASSERT_EQ(eventually("return dialog()?.querySelector('.path-field input') ? 'chosen' : null;", "chosen"),
              json("chosen"));
    screenshot("create-project-dialog", texts);
    click(texts.confirm);
    wait_for_no_dialog();
    const std::string shed_id = commands::project_id((work / "Garden shed").string());
    EXPECT_EQ(eventually("return location.pathname;", "/project/" + shed_id), json("/project/" + shed_id));

    open_project_menu_item(texts.rename_project);
    ASSERT_EQ(wait_for_dialog(texts.rename_project), json(texts.rename_project));
    screenshot("rename-project-dialog", texts);
    // Escape goes to the focused element and closes the dialog without a change, so the project is
    // still there for the next screen.
    EXPECT_EQ(page("press('Escape'); return null;"), json());
    wait_for_no_dialog();
    open_project_menu_item(texts.delete_project);
    // The title of this dialog is not among the Texts, so any dialog will do.
    ASSERT_NE(wait_for_any_dialog(), json());
    screenshot("delete-project-dialog", texts);
    EXPECT_EQ(page("press('Escape'); return null;"), json());
    wait_for_no_dialog();

    // More projects, one of them gone from its place.
    register_project(work / "Kitchen 2024", "Kitchen 2024");
    commit(work / "Kitchen 2024", "tiles");
    register_project(work / "A very long project folder name that does not fit in the row at all", "Attic");
    register_project(work / "old barn", "Old barn");
    fs::rename(work / "old barn", temp / "barn elsewhere");
    EXPECT_EQ(page("document.querySelector('.title-bar .project-bar button').click(); return null;"), json());
    // "Garden shed" from the dialog and the three registered above, the missing one included.
    EXPECT_EQ(eventually("return document.querySelectorAll('.project-row').length;", 4), json(4));
    screenshot("project-list", texts);

    EXPECT_EQ(
        page("click(document.querySelector('.project-row.missing'), text); return null;", {{"text", texts.relink}}),
        json());
    ASSERT_NE(wait_for_any_dialog(), json());
    screenshot("relink-project-dialog", texts);
    EXPECT_EQ(page("press('Escape'); return null;"), json());
    wait_for_no_dialog();
    // The relink was cancelled, so "Old barn" is still the missing row and can be used for the
    // second dialog.
    EXPECT_EQ(
        page("click(document.querySelector('.project-row.missing'), text); return null;", {{"text", texts.remove_it}}),
        json());
    ASSERT_NE(wait_for_any_dialog(), json());
    screenshot("remove-project-dialog", texts);
}

// The last argument names the runs. GoogleTest allows only letters, digits and underscores there,
// so "zh-CN" cannot be used as it is. Any language but Chinese is called "English", so a third one
// needs a name of its own here, as names must not repeat.
INSTANTIATE_TEST_SUITE_P(ProjectList, ProjectListScreensGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const ::testing::TestParamInfo<Texts>& info) {
                             return info.param.language == "zh-CN" ? std::string("Chinese") : std::string("English");
                         });

}  // namespace
}  // namespace tembrivol::gui_test
