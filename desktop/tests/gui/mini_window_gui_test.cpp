// The mini window and the entry strip in the real application: the file manager is a stand-in on
// the session bus whose window shows a folder, read by the real foreground-folder watcher on a
// thread of its own, as the program runs it. Each test drives the pages as a person would and checks
// what reached the registry, the disk or the display.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "file_manager/foreground_folder_watcher.hpp"
#include "gui/real_application_fixture.hpp"
#include "gui/stand_in_file_manager.hpp"
#include "platform/file_manager_bus.hpp"
#include "platform/x11_foreground_window.hpp"

// After the test framework: X11's macros would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The watcher's passes, once a second as the program makes them, until the test ends.
class WatcherThread {
public:
    explicit WatcherThread(shell::ActiveFolder& active)
        : thread_([this, &active] {
              platform::X11ForegroundWindow foreground;
              platform::FileManagerBus folders;
              file_manager::ForegroundFolderWatchState state;
              std::ostringstream out;
              while (!stop_) {
                  file_manager::run_foreground_folder_pass(foreground, folders, active, out, state);
                  for (int i = 0; i < 20 && !stop_; ++i) std::this_thread::sleep_for(50ms);
              }
          }) {}
    ~WatcherThread() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

std::string file_uri(const fs::path& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* text = g_file_get_uri(file);
    std::string uri(text);
    g_free(text);
    g_object_unref(file);
    return uri;
}

// Processor time in clock ticks (user and system) of a process, and of every process below it.
struct ProcessorTicks {
    long long own = 0;
    long long below = 0;
};

ProcessorTicks processor_ticks(pid_t root) {
    // pid -> (parent, ticks) of every process readable now.
    std::map<pid_t, std::pair<pid_t, long long>> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        std::vector<std::string> values;
        while (fields >> field) values.push_back(field);
        // After the name: state, ppid, ... utime is the 12th and stime the 13th of these.
        if (values.size() < 13) continue;
        processes[std::stoi(name)] = {std::stoi(values[1]), std::stoll(values[11]) + std::stoll(values[12])};
    }
    ProcessorTicks ticks;
    ticks.own = processes.contains(root) ? processes[root].second : 0;
    std::vector<pid_t> frontier{root};
    while (!frontier.empty()) {
        const pid_t parent = frontier.back();
        frontier.pop_back();
        for (const auto& [pid, info] : processes) {
            if (info.first != parent) continue;
            ticks.below += info.second;
            frontier.push_back(pid);
        }
    }
    return ticks;
}

// Lets the event loop wait for its events for this long, as the program's loop does; tests'
// wait_until polls instead, which would cost processor time of its own.
void run_loop_for(std::chrono::milliseconds duration) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_timeout_add(
        static_cast<guint>(duration.count()),
        [](gpointer data) {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
}

struct Texts {
    std::string language;
    std::string not_linked;
    std::string no_folder;
    std::string create;
};

void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.language; }

const Texts kEnglish{"en-US", "not linked", "No folder detected", "Create Project"};
const Texts kChinese{"zh-CN", "未关联", "未检测到文件夹", "创建项目"};

constexpr const char* kPageHelpers = R"(
    const headerName = () => document.querySelector('.mini-header-name')?.textContent ?? null;
    const messages = () => [...document.querySelectorAll('.message')].map((m) => m.textContent);
    // A success message stays a second, which a check polled on a loaded machine can miss: from
    // this call on, seenMessages() keeps every message shown.
    const watchMessages = () => {
        const seen = (window.seenMessageTexts = []);
        const counted = new WeakSet();
        new MutationObserver(() => {
            for (const m of document.querySelectorAll('.message')) {
                if (counted.has(m) || !m.textContent) continue;
                counted.add(m);
                seen.push(m.textContent);
            }
        }).observe(document.body, {childList: true, subtree: true, characterData: true});
    };
    const seenMessages = () => window.seenMessageTexts ?? null;
    const cards = () => [...document.querySelectorAll('.mini-commit-card')];
    const typeText = (area, text) => {
        area.focus();
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, text);
        area.dispatchEvent(new Event('input', {bubbles: true}));
    };
    const enter = (target) =>
        target.dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, key: 'Enter', code: 'Enter'}));
    const waitFor = async (find) => {
        for (let i = 0; i < 100; i++) {
            const found = find();
            if (found) return found;
            await settle();
        }
        throw new Error('not found: ' + find);
    };
)";

class MiniWindowGuiTest : public SharedDataGuiTest {
protected:
    MiniWindowGuiTest() { page_helpers = kPageHelpers; }

    void TearDown() override { watcher_.reset(); }

    void launch(const Texts& texts = kEnglish, json settings = json::object()) {
        settings["language"] = texts.language;
        karvo::test::write_file(app_data / ".settings.dat", settings.dump());
        file_manager.run();
        start();
        for (const char* label : {"main", "mini", "entry"}) ASSERT_NO_FATAL_FAILURE(wait_for_page(label));
        watcher_ = std::make_unique<WatcherThread>(active_folder());
    }

    // The stand-in file manager's one window shows this folder; none without a folder.
    void show_folder(const std::optional<fs::path>& folder) {
        file_manager.windows.clear();
        if (folder) file_manager.windows.push_back({"/org/gnome/Nautilus/window/1", {file_uri(*folder)}});
        const std::string expected = folder ? folder->string() : "";
        ASSERT_TRUE(wait_until([&] { return active_folder().read() == expected; }, 10s)) << expected;
    }

    void enter_mini_mode(bool expanded) {
        ASSERT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", expanded}}), json({{"ok", nullptr}}));
        page_window = "mini";
    }

    bool shown(const std::string& label) {
        GtkWindow* window = gtk().windows().gtk_window(label);
        return window != nullptr && gtk_widget_get_visible(GTK_WIDGET(window));
    }

    // The rectangles of a window's X shape of this kind (ShapeInput, ShapeBounding).
    std::vector<std::array<int, 4>> shape(const std::string& label, int kind) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk().windows().gtk_window(label)));
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        int count = 0;
        int ordering = 0;
        XRectangle* rects = XShapeGetRectangles(display, GDK_WINDOW_XID(gdk), kind, &count, &ordering);
        std::vector<std::array<int, 4>> result;
        for (int i = 0; i < count; ++i) result.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
        if (rects != nullptr) XFree(rects);
        return result;
    }

    json projects() {
        const auto answer = app_bodies.get_projects();
        return answer ? *answer : json();
    }

    StandInFileManager file_manager;

private:
    std::unique_ptr<WatcherThread> watcher_;
};

class MiniWindowLanguagesGuiTest : public MiniWindowGuiTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(MiniWindowLanguagesGuiTest, ShowsTheProjectOfTheFileManagersFolderOrOffersToLinkIt) {
    const Texts& texts = GetParam();
    const fs::path alpha = temp / "work/alpha";
    register_project(alpha, "Alpha");
    // Two commits, the first marked green, and a change not yet committed.
    const auto first = app_bodies.commit(alpha.string(), "Ground floor plan", "Tembrivol");
    ASSERT_TRUE(first && first->is_string());
    ASSERT_TRUE(app_bodies.set_commit_mark(alpha.string(), first->get<std::string>(), "green"));
    fs::create_directories(alpha / "drawings/2024");
    karvo::test::write_file(alpha / "drawings/2024/section.txt", "a section");
    ASSERT_TRUE(
        app_bodies.commit(alpha.string(), "Section through the stairs, with the handrail heights", "Tembrivol"));
    karvo::test::write_file(alpha / "plan.txt", "plan changed");
    fs::create_directories(temp / "home/letters");
    ASSERT_NO_FATAL_FAILURE(launch(texts));
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    EXPECT_TRUE(shown("mini"));
    EXPECT_FALSE(shown("entry"));

    EXPECT_EQ(eventually("return document.querySelector('.mini-no-project p')?.textContent ?? null;", texts.no_folder),
              json(texts.no_folder));
    EXPECT_TRUE(save_screenshot("mini", "mini-no-folder-" + texts.language + ".png"));

    ASSERT_NO_FATAL_FAILURE(show_folder(alpha / "drawings/2024"));
    EXPECT_EQ(eventually("return headerName();", "Alpha"), json("Alpha"));
    EXPECT_EQ(eventually("return document.querySelectorAll('.mini-commit-card').length;", 2), 2);
    EXPECT_EQ(eventually("return document.querySelectorAll('.mini-mark-dot').length;", 1), 1);
    EXPECT_TRUE(save_screenshot("mini", "mini-linked-" + texts.language + ".png"));

    ASSERT_NO_FATAL_FAILURE(show_folder(temp / "home/letters"));
    EXPECT_EQ(eventually("return document.querySelector('.mini-no-project b')?.textContent ?? null;", texts.not_linked),
              json(texts.not_linked));
    EXPECT_EQ(page("return [headerName(), document.querySelector('.mini-folder').textContent];"),
              json::array({"", (temp / "home/letters").string()}));
    EXPECT_TRUE(save_screenshot("mini", "mini-unlinked-" + texts.language + ".png"));

    // The entry strip: grey for the unlinked folder, primary for the project's.
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(false));
    page_window = "entry";
    EXPECT_TRUE(shown("entry"));
    EXPECT_FALSE(shown("mini"));
    EXPECT_EQ(eventually("return document.querySelector('.entry-strip').className;", "entry-strip unlinked"),
              json("entry-strip unlinked"));
    EXPECT_TRUE(save_screenshot("entry", "entry-strip-unlinked-" + texts.language + ".png"));
    ASSERT_NO_FATAL_FAILURE(show_folder(alpha));
    EXPECT_EQ(eventually("return document.querySelector('.entry-strip').className;", "entry-strip linked"),
              json("entry-strip linked"));
    EXPECT_TRUE(save_screenshot("entry", "entry-strip-" + texts.language + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MiniWindowLanguagesGuiTest, ::testing::Values(kEnglish, kChinese),
                         [](const auto& info) { return info.param.language == "en-US" ? "English" : "Chinese"; });

TEST_F(MiniWindowGuiTest, AnUnlinkedFolderIsLinkedFromTheMiniWindowAndThenDetected) {
    const fs::path letters = temp / "home/letters";
    fs::create_directories(letters);
    ASSERT_NO_FATAL_FAILURE(launch(kEnglish, {{"ignored_file_types", {".tmp"}}}));
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    ASSERT_NO_FATAL_FAILURE(show_folder(letters));
    ASSERT_EQ(eventually("return document.getElementById('mini-create-project-button') !== null;", true), true);
    EXPECT_EQ(page("document.getElementById('mini-create-project-button').click(); return null;"), json());

    EXPECT_EQ(eventually("return headerName();", "letters"), json("letters"));
    EXPECT_EQ(eventually("return messages();", json::array({"Create project successful"})),
              json::array({"Create project successful"}));
    const json registered = projects();
    ASSERT_EQ(registered.size(), 1u) << registered.dump();
    EXPECT_EQ(registered[0]["location"], letters.string());
    EXPECT_EQ(registered[0]["name"], "letters");
    EXPECT_TRUE(karvo::test::read_file(letters / ".karvo/KARVOIGNORE").ends_with("\n*.tmp"));
}

TEST_F(MiniWindowGuiTest, TheMiniButtonOfAProjectPageWinsUntilTheFileManagersFolderChanges) {
    const fs::path alpha = temp / "work/alpha";
    const fs::path beta = temp / "work/beta";
    register_project(alpha, "Alpha");
    const std::string beta_id = register_project(beta, "Beta");
    fs::create_directories(alpha / "sub");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(show_folder(alpha));
    page_window = "mini";
    EXPECT_EQ(eventually("return headerName();", "Alpha", 10s), json("Alpha"));

    // Beta's page in the main window, then its Mini button: the native side forces Beta on the mini window.
    page_window = "main";
    ASSERT_EQ(eventually("return document.querySelectorAll('.project-row').length;", 2), 2);
    EXPECT_EQ(page("[...document.querySelectorAll('.project-row')].find((row) => "
                   "row.textContent.includes('Beta')).click(); return null;"),
              json());
    ASSERT_EQ(eventually("return location.pathname;", "/project/" + beta_id), json("/project/" + beta_id));
    // The title bar names the project once the page is drawn for it.
    ASSERT_EQ(eventually("return button(document.querySelector('.title-bar'), 'Beta') !== undefined;", true), true);
    EXPECT_EQ(page("click(document, 'Mini'); return null;"), json());
    page_window = "mini";
    ASSERT_TRUE(wait_until([&] { return shown("mini"); }));
    EXPECT_EQ(eventually("return headerName();", "Beta"), json("Beta"));
    // Some passes of the watcher later, with the folder unchanged, Beta stays.
    wait_until([] { return false; }, 2500ms);
    EXPECT_EQ(page("return headerName();"), json("Beta"));
    ASSERT_NO_FATAL_FAILURE(show_folder(alpha / "sub"));
    EXPECT_EQ(eventually("return headerName();", "Alpha"), json("Alpha"));
}

TEST_F(MiniWindowGuiTest, ClicksBesideWhatTheSmallWindowsDrawReachTheWindowsBelow) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    // The frame inside the page's 10-pixel margin; without a compositing manager nothing else shows.
    // Until the page has drawn and reported its frame the whole window is one rectangle, so wait
    // for the frame's own rectangle rather than for any single one.
    ASSERT_EQ(eventually("return document.querySelector('.mini-frame') !== null;", true), true);
    const json frame = page(R"(
        const box = document.querySelector('.mini-frame').getBoundingClientRect();
        return [box.left, box.top, box.width, box.height];)")
                           .value_or(json());
    EXPECT_EQ(frame, json::array({10, 10, 280, 680}));
    const std::vector<std::array<int, 4>> drawn{{10, 10, 280, 680}};
    EXPECT_TRUE(wait_until([&] { return shape("mini", ShapeInput) == drawn; }));
    EXPECT_EQ(shape("mini", ShapeInput), drawn);
    EXPECT_TRUE(wait_until([&] { return shape("mini", ShapeBounding) == drawn; }));
    EXPECT_EQ(shape("mini", ShapeBounding), shape("mini", ShapeInput));

    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(false));
    page_window = "entry";
    const auto strip = [&] {
        return page(
                   "const box = document.querySelector('.entry-strip').getBoundingClientRect(); "
                   "return [Math.floor(box.left), Math.floor(box.top), Math.ceil(box.width), Math.ceil(box.height)];")
            .value_or(json());
    };
    const auto strip_shape = [&] {
        const auto rects = shape("entry", ShapeInput);
        return rects.size() == 1 ? json(rects[0]) : json();
    };
    ASSERT_EQ(eventually("return document.querySelector('.entry-strip') !== null;", true), true);
    ASSERT_TRUE(wait_until([&] { return strip_shape() == strip(); })) << strip() << " " << strip_shape();
    const json collapsed = strip();
    EXPECT_LT(collapsed[3].get<int>(), 140) << "the collapsed strip leaves part of the window undrawn";
    // Expanded, the strip grows and so does the part that takes clicks.
    EXPECT_EQ(page("click(document, 'expand'); return null;"), json());
    ASSERT_TRUE(wait_until([&] { return strip()[3] != collapsed[3] && strip_shape() == strip(); }))
        << strip() << " " << strip_shape();
    EXPECT_LE(strip()[3].get<int>(), 140);
}

TEST_F(MiniWindowGuiTest, CommitSwitchAndRewordFromTheMiniWindowAnswerWithMessages) {
    const fs::path alpha = temp / "work/alpha";
    register_project(alpha, "Alpha");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    ASSERT_NO_FATAL_FAILURE(show_folder(alpha));
    ASSERT_EQ(eventually("return headerName();", "Alpha"), json("Alpha"));
    const std::string commit = R"(
        const commitButton = await waitFor(() => button(document.querySelector('.mini-top-strip'), 'Commit'));
        commitButton.click();
        const area = await waitFor(() => document.querySelector('.commit-popover textarea'));
        typeText(area, message);
        enter(area);
        return null;)";
    const auto commit_count = [&] {
        const auto commits = app_bodies.get_commits(alpha.string());
        return commits && commits->is_array() ? commits->size() : 0;
    };
    // Until the window has seen the folder clean after a commit it refuses switches and rewords, as
    // it would refuse a person's click then.
    const auto shown_clean = [&] {
        return eventually("return button(document.querySelector('.mini-top-strip'), 'Commit') === undefined;", true);
    };

    // The first commit of the plan; then a second with another file.
    EXPECT_EQ(page(commit, {{"message", "first plan"}}), json());
    ASSERT_TRUE(wait_until([&] { return commit_count() == 1; }));
    EXPECT_EQ(eventually("return cards().length;", 1), 1);
    karvo::test::write_file(alpha / "section.txt", "a section");
    // The entry strip, hidden meanwhile, follows the project's changes too.
    page_window = "entry";
    EXPECT_EQ(eventually("return document.querySelector('.entry-strip').className;", "entry-strip linked changed"),
              json("entry-strip linked changed"));
    page_window = "mini";
    EXPECT_EQ(page(commit, {{"message", "with a section"}}), json());
    ASSERT_TRUE(wait_until([&] { return commit_count() == 2; }));
    ASSERT_EQ(shown_clean(), json(true));
    EXPECT_EQ(
        eventually(
            "return cards().map((c) => [c.textContent.includes('with a section'), c.classList.contains('active')]);",
            json::array({json::array({true, true}), json::array({false, false})})),
        json::array({json::array({true, true}), json::array({false, false})}));

    // Back to the first commit: the section goes, and a message (no toast) says so.
    EXPECT_EQ(page("watchMessages(); "
                   "cards()[1].querySelector('button[aria-label=\"Switch to this commit\"]').click(); return null;"),
              json());
    EXPECT_EQ(eventually("return seenMessages();", json::array({"Switch commit successful"})),
              json::array({"Switch commit successful"}));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(alpha / "section.txt"); }));
    EXPECT_EQ(eventually("return cards()[1].classList.contains('active');", true), true);
    EXPECT_EQ(page("return document.querySelector('.toast') === null;"), json(true));

    // With a change in the folder the switch is refused.
    karvo::test::write_file(alpha / "plan.txt", "plan changed");
    ASSERT_EQ(eventually("return button(document.querySelector('.mini-top-strip'), 'Commit') !== undefined;", true),
              true);
    EXPECT_EQ(page("watchMessages(); "
                   "cards()[0].querySelector('button[aria-label=\"Switch to this commit\"]').click(); return null;"),
              json());
    EXPECT_EQ(eventually("return seenMessages();", json::array({"Folder changed, create commit first"})),
              json::array({"Folder changed, create commit first"}));
    EXPECT_EQ(karvo::test::read_file(alpha / "plan.txt"), "plan changed");

    // Once the change is committed, the oldest commit is reworded in its card.
    EXPECT_EQ(page(commit, {{"message", "plan changed"}}), json());
    ASSERT_TRUE(wait_until([&] { return commit_count() == 3; }));
    ASSERT_EQ(shown_clean(), json(true));
    EXPECT_EQ(page(R"(
        const card = cards().at(-1);
        card.querySelector('button[aria-label=reword]').click();
        const area = await waitFor(() => card.querySelector('textarea'));
        typeText(area, 'the very first plan');
        enter(area);
        return null;)"),
              json());
    const auto first_reworded = [&] {
        const auto commits = app_bodies.get_commits(alpha.string());
        return commits && commits->size() == 3 && (*commits)[2]["message"] == "the very first plan\n";
    };
    EXPECT_TRUE(wait_until(first_reworded)) << app_bodies.get_commits(alpha.string())->dump();
    EXPECT_EQ(eventually("return cards().at(-1).querySelector('.mini-card-message')?.textContent ?? null;",
                         "the very first plan\n"),
              json("the very first plan\n"));
}

TEST_F(MiniWindowGuiTest, ALanguageChosenInTheMainWindowIsTheMiniWindowsAtItsNextShow) {
    ASSERT_NO_FATAL_FAILURE(launch());
    page_window = "main";
    ASSERT_EQ(eventually("return document.querySelector('button[aria-label=user]') !== null;", true), true);
    EXPECT_EQ(page(R"(
        const trigger = document.querySelector('button[aria-label=user]');
        trigger.dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, key: 'Enter', code: 'Enter'}));
        for (let i = 0; i < 40 && !button(document, 'Settings'); i++) await settle();
        click(document, 'Settings');
        for (let i = 0; i < 40 && !dialog()?.querySelector('select.settings-language'); i++) await settle();
        const select = dialog().querySelector('select.settings-language');
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'zh-CN');
        select.dispatchEvent(new Event('change', {bubbles: true}));
        return null;)"),
              json());
    EXPECT_EQ(eventually("return dialog()?.querySelector('h2')?.textContent ?? null;", "设置"), json("设置"));
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    EXPECT_EQ(
        eventually("return document.querySelector('.mini-no-project p')?.textContent ?? null;", kChinese.no_folder),
        json(kChinese.no_folder));
}

// Under a window manager, which keeps windows above others and moves the focus.
class WindowManagerMiniGuiTest : public MiniWindowGuiTest {
protected:
    // Whether the window manager keeps the window above others (_NET_WM_STATE_ABOVE).
    bool above(const std::string& label) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk().windows().gtk_window(label)));
        if (gdk == nullptr) return false;
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, GDK_WINDOW_XID(gdk), XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &left, &data);
        const Atom wanted = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
        bool found = false;
        for (unsigned long i = 0; data != nullptr && i < count; ++i) {
            if (reinterpret_cast<Atom*>(data)[i] == wanted) found = true;
        }
        if (data != nullptr) XFree(data);
        return found;
    }
    // A press and release of the left button at this point of the screen, as a person clicks.
    static void click_at(int x, int y) {
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    // The left button pressed on `window` at this point of the screen, moved by (dx, dy) in steps,
    // and let go, as a person drags. The window manager's move starts where the pointer is when the
    // page's request reaches it and follows only the motion it sees after that: the pointer moves
    // once the manager has taken it over, as a person's hand is slower than a page. Answers whether
    // the manager did take it.
    static bool drag_by(GtkWidget* window, int x, int y, int dx, int dy) {
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        // A connection of the test's own hears the window lose the pointer to another client's grab.
        Display* watcher = XOpenDisplay(DisplayString(display));
        if (watcher == nullptr) return false;
        XSelectInput(watcher, GDK_WINDOW_XID(gtk_widget_get_window(window)), LeaveWindowMask);
        XSync(watcher, False);
        // The pointer rests on the spot first, so that the page knows what lies under it.
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
        wait_until([] { return false; }, 200ms);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        bool taken = false;
        wait_until(
            [&] {
                while (XPending(watcher) > 0) {
                    XEvent event;
                    XNextEvent(watcher, &event);
                    if (event.type == LeaveNotify && event.xcrossing.mode == NotifyGrab) taken = true;
                }
                return taken;
            },
            10s);
        XCloseDisplay(watcher);
        for (int step = 1; taken && step <= 10; ++step) {
            XTestFakeMotionEvent(display, -1, x + dx * step / 10, y + dy * step / 10, CurrentTime);
            XFlush(display);
            wait_until([] { return false; }, 30ms);
        }
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        return taken;
    }
    // A click into the window, some way below its top left corner.
    void click_into(GtkWidget* window, int dx, int dy) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
        click_at(frame.x + dx, frame.y + dy);
    }
    // A click into the mini window's frame, then into another program's window.
    void click_mini_then_elsewhere() {
        click_into(GTK_WIDGET(gtk().windows().gtk_window("mini")), 150, 600);
        wait_until([] { return false; }, 300ms);
        if (other_ == nullptr) {
            other_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_window_set_default_size(GTK_WINDOW(other_), 400, 300);
            gtk_window_move(GTK_WINDOW(other_), 100, 100);
            gtk_widget_show(other_);
            wait_until([&] { return gtk_widget_get_mapped(other_); }, 5s);
            wait_until([] { return false; }, 300ms);
        }
        click_into(other_, 200, 150);
    }
    void TearDown() override {
        if (other_ != nullptr) gtk_widget_destroy(other_);
        MiniWindowGuiTest::TearDown();
    }

private:
    GtkWidget* other_ = nullptr;
};

TEST_F(WindowManagerMiniGuiTest, PinnedItStaysOnTopUnpinnedItGivesWayToTheEntryStripWhenTheFocusGoes) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    ASSERT_TRUE(wait_until([&] { return above("mini"); })) << "the pinned mini window is not kept above";
    click_mini_then_elsewhere();
    wait_until([] { return false; }, 1500ms);
    EXPECT_TRUE(shown("mini"));
    EXPECT_FALSE(shown("entry"));

    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    EXPECT_EQ(page("click(document, 'pin'); return null;"), json());
    EXPECT_TRUE(wait_until([&] { return !above("mini"); })) << "unpinned, the mini window is still kept above";
    // Dragged by its header, it stays where it was put.
    GtkWidget* mini = GTK_WIDGET(gtk().windows().gtk_window("mini"));
    GdkRectangle before{};
    gdk_window_get_frame_extents(gtk_widget_get_window(mini), &before);
    EXPECT_TRUE(drag_by(mini, before.x + 60, before.y + 28, -300, 40)) << "the window manager did not begin a move";
    GdkRectangle after{};
    wait_until(
        [&] {
            gdk_window_get_frame_extents(gtk_widget_get_window(mini), &after);
            return after.x < before.x - 200;
        },
        5s);
    EXPECT_LT(after.x, before.x - 200) << "the mini window was not dragged";
    // Time for a focus loss to be noticed, were the drag taken for one.
    wait_until([] { return false; }, 1500ms);
    EXPECT_TRUE(shown("mini")) << "dragging hid the unpinned mini window";

    click_mini_then_elsewhere();
    EXPECT_TRUE(wait_until([&] { return !shown("mini") && shown("entry"); }, 5s))
        << "the entry strip did not take over";
}

// A figure, not a check: run with TEMBRIVOL_IDLE_FIGURE=1 (it takes a minute and a half).
TEST_F(MiniWindowGuiTest, IdleProcessorTimeOfAMinuteInMiniModeWithTheFolderUnchanged) {
    const char* wanted = std::getenv("TEMBRIVOL_IDLE_FIGURE");
    if (wanted == nullptr || std::string(wanted) != "1") GTEST_SKIP() << "set TEMBRIVOL_IDLE_FIGURE=1 to measure";
    const fs::path alpha = temp / "work/alpha";
    register_project(alpha, "Alpha");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(enter_mini_mode(true));
    ASSERT_NO_FATAL_FAILURE(show_folder(alpha));
    ASSERT_EQ(eventually("return headerName();", "Alpha"), json("Alpha"));
    run_loop_for(5s);

    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    const auto before = processor_ticks(getpid());
    const auto started = std::chrono::steady_clock::now();
    run_loop_for(60s);
    const auto after = processor_ticks(getpid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto in_seconds = [&](long long ticks) { return static_cast<double>(ticks) / ticks_per_second; };
    const double own = in_seconds(after.own - before.own);
    const double web = in_seconds(after.below - before.below);
    std::printf(
        "idle mini mode over %.1f s: application process %.2f s, web processes %.2f s, "
        "together %.2f %% of one core\n",
        seconds, own, web, 100.0 * (own + web) / seconds);
    EXPECT_EQ(page("return headerName();"), json("Alpha"));
}

}  // namespace
}  // namespace tembrivol::gui_test
