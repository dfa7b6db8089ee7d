// The foreground-folder watcher on a real X display and session bus: a stand-in file manager owns
// org.freedesktop.FileManager1 and reports its open windows' locations, a test window plays the
// file manager's window, and the root window's _NET_ACTIVE_WINDOW says which window is in front
// (this display has no window manager, so the test keeps that property itself).

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "file_manager/foreground_folder_watcher.hpp"
#include "gui/stand_in_file_manager.hpp"
#include "platform/file_manager_bus.hpp"
#include "platform/x11_foreground_window.hpp"
#include "support/temp_dir.hpp"

// After the test framework: X11's macros would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace tembrivol::gui_test {
namespace {

namespace fs = std::filesystem;

class FileManagerGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "run under a virtual display";
        for (const char* folder : {"a/plan", "b/other", "c/plan"}) fs::create_directories(temp_ / folder);
    }
    void TearDown() override {
        for (GtkWidget* window : windows_) gtk_widget_destroy(window);
    }

    std::string uri(const fs::path& path) {
        GFile* file = g_file_new_for_path(path.c_str());
        gchar* text = g_file_get_uri(file);
        std::string result(text);
        g_free(text);
        g_object_unref(file);
        return result;
    }

    // A shown window of this class and title, put in front.
    GtkWidget* window_in_front(const char* window_class, const std::string& title) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_window_set_wmclass(GTK_WINDOW(window), window_class, window_class);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_window_set_title(GTK_WINDOW(window), title.c_str());
        gtk_widget_show(window);
        windows_.push_back(window);
        put_in_front(window);
        return window;
    }

    static void put_in_front(GtkWidget* window) {
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
        XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&xid), 1);
        XSync(display, False);
    }

    // One pass of the watcher on its own thread, while this thread serves the stand-in's bus calls.
    // `bus_address` is the bus to read instead of the session bus.
    std::string pass(const std::string& bus_address = {}) {
        std::atomic<bool> done = false;
        std::thread watcher([&] {
            platform::X11ForegroundWindow foreground;
            platform::FileManagerBus folders(bus_address);
            file_manager::run_foreground_folder_pass(foreground, folders, active_, out_, state_);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
        watcher.join();
        return active_.read();
    }

    karvo::test::TempDir temp_;
    StandInFileManager file_manager_;
    shell::ActiveFolder active_;
    std::ostringstream out_;
    file_manager::ForegroundFolderWatchState state_;
    std::vector<GtkWidget*> windows_;
};

TEST_F(FileManagerGuiTest, TheWatcherFollowsTheFileManagerWindowInFront) {
    const std::string plan = (temp_ / "a/plan").string();
    const std::string other = (temp_ / "b/other").string();
    const std::string second_plan = (temp_ / "c/plan").string();
    file_manager_.windows = {{"1", {uri(plan)}}, {"2", {"trash:///", uri(other)}}, {"3", {uri(second_plan)}}};
    file_manager_.run();

    // Titled with the folder's name, as GNOME Files titles its windows.
    window_in_front("org.gnome.Nautilus", "other");
    EXPECT_EQ(pass(), other);
    // Titled with the whole path.
    window_in_front("Nemo", second_plan);
    EXPECT_EQ(pass(), second_plan);
    // Two folders with one name: the first the file manager lists wins, whichever is in front.
    window_in_front("org.gnome.Nautilus", "plan");
    EXPECT_EQ(pass(), plan);

    // Another program in front: the folder chosen before stays while it is shown...
    GtkWidget* mini = window_in_front("tembrivol", "plan");
    EXPECT_EQ(pass(), plan);
    // ...and a hidden file-manager window in front does not count.
    GtkWidget* hidden = window_in_front("dolphin", "other");
    gtk_widget_hide(hidden);
    XSync(gdk_x11_display_get_xdisplay(gdk_display_get_default()), False);
    EXPECT_EQ(pass(), plan);
    put_in_front(mini);
    file_manager_.windows = {{"2", {"trash:///", uri(other)}}, {"3", {uri(second_plan)}}};
    EXPECT_EQ(pass(), other);

    // Virtual locations and folders that vanished are no folders.
    fs::remove_all(temp_ / "b");
    file_manager_.windows = {{"2", {"trash:///", uri(other)}}, {"4", {"recent:///"}}};
    EXPECT_EQ(pass(), "");

    // A file manager that quits shows nothing; polling does not start one.
    file_manager_.windows = {{"3", {uri(second_plan)}}};
    EXPECT_EQ(pass(), second_plan);
    EXPECT_EQ(out_.str(), "") << "no pass failed";
    file_manager_.stop();
    EXPECT_EQ(pass(), "");
}

// Where no file-manager window can be read at all, the watcher holds no folder and says why once,
// although it keeps polling every second.
TEST_F(FileManagerGuiTest, NoReadableFileManagerMeansNoFolderAndOneLineSayingWhy) {
    struct Case {
        const char* name;
        bool owner_without_property;
        bool no_bus;
        const char* reason;
    };
    const Case cases[] = {
        {"owner_without_the_property", true, false, "does not offer OpenWindowsWithLocations"},
        {"no_owner", false, false, "no file manager owns org.freedesktop.FileManager1"},
        {"no_bus", false, true, "no session bus"},
    };
    const std::string plan = (temp_ / "a/plan").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out_.str("");
        state_ = {};
        active_.replace(plan);
        std::optional<StandInFileManager> owner;
        if (c.owner_without_property) {
            owner.emplace(kIntrospectionWithoutProperty);
            owner->run();
        }
        const std::string address = c.no_bus ? "unix:path=" + (temp_ / "no-bus").string() : "";
        for (int second = 0; second < 3; ++second) EXPECT_EQ(pass(address), "");
        const std::string said = out_.str();
        EXPECT_TRUE(said.starts_with("file-manager folders unavailable: ")) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

}  // namespace
}  // namespace tembrivol::gui_test
