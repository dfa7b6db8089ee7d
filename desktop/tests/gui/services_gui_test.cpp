// The page services on the real windows: each call goes from a page through the bridge to its
// service and back, and the services' events reach the pages. The interface makes calls of its
// own while it loads; these tests look only at what they asked for.

#include <gtk/gtk.h>

#include <fstream>

#include "gui/shell_gui_fixture.hpp"
#include "support/temp_dir.hpp"

// After the test framework: X11's macros (None, Bool...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;

// Drives the page services of a started application through its own pages and checks the answer,
// the events and the effect on files, windows or the X server. A request made with call comes back
// as an object holding "ok" or "err". Events are different: a window's events are kept from
// record_events on, so a test starts recording before the action whose event it expects, then
// waits with wait_for_event and reads the payloads with events_named. SetUp waits for the main
// page alone, so a test that uses the entry page waits for it first.
class ServicesGuiTest : public ShellGuiTest {
protected:
    void SetUp() override {
        start();
        wait_for_page("main");
    }

    // The events named `name` that the window's page received since recording began.
    json events_named(const std::string& label, const std::string& name) {
        // A recorded event is a pair of name and payload. Entries of another shape or name are
        // skipped, and the payloads keep the order in which they came.
        json found = json::array();
        for (const auto& event : events(label)) {
            if (event.is_array() && event.size() == 2 && event[0] == name) found.push_back(event[1]);
        }
        return found;
    }

    // The count is the total since recording began, not the number of new events, so a second wait
    // for the same name needs a higher count. The answer is false when ten seconds pass without
    // enough of them.
    bool wait_for_event(const std::string& label, const std::string& name, std::size_t count = 1) {
        return wait_until([&] { return events_named(label, name).size() >= count; }, std::chrono::seconds(10));
    }
};

TEST_F(ServicesGuiTest, AStoreFileIsSharedByTheWindowsAndEveryChangeIsAnnounced) {
    // A file and key of the test's own: a window that starts meanwhile reads the language and
    // writes its default at that first read, which could overwrite a test value there.
    wait_for_page("entry");
    // Recording starts before the value is set, since the notice may arrive before the call has
    // answered.
    record_events("entry");
    EXPECT_EQ(
        call("main", "plugin:store|set", {{"path", ".shared-by-windows.dat"}, {"key", "shade"}, {"value", "blue"}}),
        json({{"ok", nullptr}}));
    // The other window reads the value before anything is saved, so this shows that the two share
    // the store itself and not just its file.
    EXPECT_EQ(call("entry", "plugin:store|get", {{"path", ".shared-by-windows.dat"}, {"key", "shade"}}),
              json({{"ok", "blue"}}));
    EXPECT_EQ(call("entry", "plugin:store|save", {{"path", ".shared-by-windows.dat"}}), json({{"ok", nullptr}}));
    // The file is read after the save has answered; setting a value alone is not taken as proof
    // that it is on the disk.
    EXPECT_EQ(json::parse(karvo::test::read_file(temp / "data/.shared-by-windows.dat"))["shade"], "blue");
    // The whole payload is searched for among the notices, because the interface's own writes are
    // announced too and may come before this one.
    const json mine = {{"key", "shade"}, {"path", ".shared-by-windows.dat"}, {"value", "blue"}};
    ASSERT_TRUE(wait_until(
        [&] {
            const auto notices = events_named("entry", "tembrivol://store-changed");
            return std::ranges::find(notices, mine) != notices.end();
        },
        std::chrono::seconds(10)));
    // A path that climbs out of the data folder must be refused with an error, not answered with
    // an empty value.
    EXPECT_TRUE(call("main", "plugin:store|get", {{"path", "../escape.dat"}, {"key", "x"}})->contains("err"));
}

TEST_F(ServicesGuiTest, AFolderPickedInADialogBecomesReachableForTheRestOfTheRun) {
    const fs::path project = temp / "work" / "plan";
    karvo::test::write_file(project / "notes.txt", "n");
    const std::string inside = (project / "notes.txt").string();
    // Before the folder is picked, the answer is an error and not false, so a page cannot learn
    // whether the file exists.
    EXPECT_TRUE(call("main", "plugin:fs|exists", {{"path", inside}})->contains("err"));

    std::vector<services::FileDialogRequest> asked;
    // Stands in for the person at the dialog. A folder request gets the project folder and any
    // other kind gets nullopt, which counts as cancelled. The requests are kept, so that the test
    // can check what the page's arguments became.
    dialogs().answer_requests_with([&](const services::FileDialogRequest& request) -> std::optional<std::string> {
        asked.push_back(request);
        return request.kind == services::FileDialogRequest::Kind::OpenFolder ? std::optional(project.string())
                                                                             : std::nullopt;
    });
    EXPECT_EQ(call("main", "plugin:dialog|open", {{"directory", true}, {"title", "Select a folder"}}),
              json({{"ok", project.string()}}));
    EXPECT_EQ(call("main", "plugin:fs|exists", {{"path", inside}}), json({{"ok", true}}));
    // A cancelled chooser answers null and allows nothing.
    EXPECT_EQ(call("main", "plugin:dialog|open",
                   {{"title", "Select an Image"}, {"filters", {{{"name", "Images"}, {"extensions", {"png", "jpg"}}}}}}),
              json({{"ok", nullptr}}));
    // This ends the test when a request did not arrive, because the next lines index into the
    // vector.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].window_label, "main");
    EXPECT_EQ(asked[1].filters.at(0).extensions, (std::vector<std::string>{"png", "jpg"}));
}

TEST_F(ServicesGuiTest, AnInterceptedCloseRequestReachesThePageAndTheWindowStays) {
    record_events("main");
    const auto labels = call("main", "plugin:window|list");
    ASSERT_TRUE(labels && labels->contains("ok"));
    for (const char* label : {"main", "mini", "entry"}) {
        EXPECT_NE(std::ranges::find((*labels)["ok"], json(label)), (*labels)["ok"].end()) << label;
    }
    // From here on, a close request becomes an event for the page, which decides itself whether
    // the window goes.
    EXPECT_EQ(call("main", "plugin:window|set_close_intercepted", {{"label", "main"}, {"intercepted", true}}),
              json({{"ok", nullptr}}));
    gtk_window_close(gtk().windows().gtk_window("main"));
    // GTK delivers the close request later from the main loop, so a check for the window right
    // away would pass before anything had happened. The event proves that the request was handled.
    ASSERT_TRUE(wait_for_event("main", "tembrivol://close-requested"));
    EXPECT_TRUE(gtk().windows().has_window("main"));

    // Given back, the request closes the window.
    EXPECT_EQ(call("main", "plugin:window|set_close_intercepted", {{"label", "main"}, {"intercepted", false}}),
              json({{"ok", nullptr}}));
    gtk_window_close(gtk().windows().gtk_window("main"));
    EXPECT_TRUE(wait_until([&] { return !gtk().windows().has_window("main"); }, std::chrono::seconds(5)));
}

TEST_F(ServicesGuiTest, APageOpensAComparisonWindowAtItsRoute) {
    const std::string label = "compare-commit-1700000000001";
    EXPECT_EQ(call("main", "plugin:window|create",
                   {{"label", label},
                    {"url", "/compare-commit?project_id=a&source=b&target=c"},
                    {"title", "Compare commits"},
                    {"width", 900},
                    {"minWidth", 900},
                    {"minHeight", 400}}),
              json({{"ok", nullptr}}));
    wait_for_page(label);
    // The query must survive along with the path, since it carries the ids that the page at this
    // route compares.
    EXPECT_EQ(js(label, "return location.pathname + location.search;"),
              json("/compare-commit?project_id=a&source=b&target=c"));
    // The url has to be a route of the application; an address on another host gives an error and
    // no window.
    EXPECT_TRUE(
        call("main", "plugin:window|create", {{"label", "x"}, {"url", "https://example.com/"}})->contains("err"));
}

TEST_F(ServicesGuiTest, AGlobalShortcutPressedAnywhereReachesTheWindowThatRegisteredIt) {
    wait_for_page("entry");
    // The entry window registers the application's own shortcuts when it starts, releasing all
    // others first: let it finish before this test registers one.
    ASSERT_TRUE(wait_until([&] {
        // Stored shortcuts that are no longer null show that the entry window's start has got as
        // far as its settings.
        const auto stored = call("entry", "plugin:store|get", {{"path", ".settings.dat"}, {"key", "shortcuts"}});
        return stored && stored->contains("ok") && !(*stored)["ok"].is_null();
    }));
    // The condition never holds, so this keeps the main loop running for a full second, in which
    // the window can finish registering. A plain sleep would stop the loop and with it the work
    // waited for.
    wait_until([] { return false; }, std::chrono::seconds(1));
    record_events("entry");
    EXPECT_EQ(call("entry", "plugin:global-shortcut|register", {{"accelerator", "Ctrl+Shift+K"}}),
              json({{"ok", nullptr}}));
    // A missing answer becomes null, on which contains is false, so the test stops at the
    // assertion below. The accelerator ends in "+" and names no key, which must give a parse
    // error.
    const json bad =
        call("entry", "plugin:global-shortcut|register", {{"accelerator", "Ctrl+Shift+"}}).value_or(json());
    ASSERT_TRUE(bad.contains("err"));
    EXPECT_NE(bad["err"].get<std::string>().find("AcceleratorParseError"), std::string::npos);

    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const auto press = [&](KeySym symbol, bool down) {
        // XTest feeds the event into the X server as if it came from the keyboard, so it can
        // trigger a key grab. An event sent to a GTK widget would not pass through the grab.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    };
    // The first round presses Control, Shift and k; the second presses nothing and releases them
    // in reverse. The modifiers must be down before k, or the grab for the whole combination does
    // not match.
    for (bool down : {true, false}) {
        for (KeySym key : {XK_Control_L, XK_Shift_L, XK_k}) {
            if (down) press(key, true);
        }
        if (!down) {
            for (KeySym key : {XK_k, XK_Shift_L, XK_Control_L}) press(key, false);
        }
    }
    // Xlib buffers requests, so without the flush the key events could stay in this process while
    // the test waits for their effect.
    XFlush(display);
    ASSERT_TRUE(wait_for_event("entry", "tembrivol://global-shortcut"));
    EXPECT_EQ(events_named("entry", "tembrivol://global-shortcut")[0], json({{"accelerator", "Ctrl+Shift+K"}}));
    // Releases the key grab, so that the combination is free again for other programs on this
    // display.
    EXPECT_EQ(call("entry", "plugin:global-shortcut|unregister_all"), json({{"ok", nullptr}}));
}

TEST_F(ServicesGuiTest, AWatchedFolderReportsItsChangesToTheWatchingWindowAfterTheQuietSpell) {
    record_events("main");
    // The folders are made before the watch begins, so the file written below is the change to be
    // reported. It lies one level down, so the watch must cover subfolders as well.
    fs::create_directories(temp / "project/sub");
    const auto id = call("main", "plugin:watch|watch", {{"path", (temp / "project").string()}, {"delayMs", 100}});
    ASSERT_TRUE(id && (*id)["ok"].is_number_integer()) << id.value_or(json());
    karvo::test::write_file(temp / "project/sub/changed.txt", "x");
    ASSERT_TRUE(wait_for_event("main", "tembrivol://watch"));
    // The payload holds the id alone, not the changed path; a page tells its watches apart by the
    // number that watch answered.
    EXPECT_EQ(events_named("main", "tembrivol://watch")[0], json({{"id", (*id)["ok"]}}));
    EXPECT_EQ(call("main", "plugin:watch|unwatch", {{"id", (*id)["ok"]}}), json({{"ok", nullptr}}));
}

TEST_F(ServicesGuiTest, ImagesLoadOnTheAssetSchemeFromTheDataFolderOnly) {
    // A 1 x 1 PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                                 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is given because the image holds zero bytes, at which a string built from the
    // pointer alone would end.
    const std::string bytes(reinterpret_cast<const char*>(png), sizeof png);
    karvo::test::write_file(temp / "data/projects_covers/a b.png", bytes);
    karvo::test::write_file(temp / "outside/x.png", bytes);
    // Answers the image's natural width, here 1, once it has loaded, or "refused" on an error. The
    // path goes through encodeURI because the first file name contains a space, which becomes %20
    // in the address.
    const std::string load = R"(
        return await new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve(image.naturalWidth);
            image.onerror = () => resolve("refused");
            image.src = "asset://localhost" + encodeURI(path) + "?t=1";
        });)";
    EXPECT_EQ(js("main", load, {{"path", (temp / "data/projects_covers/a b.png").string()}}), json(1));
    EXPECT_EQ(js("main", load, {{"path", (temp / "outside/x.png").string()}}), json("refused"));
    // This path begins with the data folder as text but leads to the outside file, so comparing
    // the beginning of the text would not be enough to refuse it.
    EXPECT_EQ(js("main", load, {{"path", (temp / "data/../outside/x.png").string()}}), json("refused"));
}

TEST_F(ServicesGuiTest, PlatformVersionAndTheOpenerAnswerThePage) {
    EXPECT_EQ(call("main", "plugin:os|platform"), json({{"ok", "linux"}}));
    EXPECT_EQ(call("main", "plugin:app|version"), json({{"ok", "1.0.67"}}));
    EXPECT_EQ(call("main", "plugin:opener|open_url", {{"url", "https://example.com/signin?view=sign_up"}}),
              json({{"ok", nullptr}}));
    EXPECT_TRUE(call("main", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}})->contains("err"));
    // Comparing the whole list also shows that the refused file address never reached the opener.
    EXPECT_EQ(opened_addresses, std::vector<std::string>{"https://example.com/signin?view=sign_up"});
    EXPECT_EQ(call("main", "plugin:autostart|enable"), json({{"ok", nullptr}}));
    EXPECT_EQ(call("main", "plugin:autostart|is_enabled"), json({{"ok", true}}));
}

}  // namespace
}  // namespace tembrivol::gui_test
