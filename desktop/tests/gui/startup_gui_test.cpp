#include <gtk/gtk.h>

#include <filesystem>

#include "gui/shell_gui_fixture.hpp"
#include "platform/resize_frame.hpp"

namespace tembrivol::gui_test {
namespace {

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window's outer frame is on the screen, once it is mapped.
std::optional<Frame> frame_of(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return Frame{frame.x, frame.y, frame.width, frame.height};
}

GdkRectangle monitor_of(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window))),
                             &area);
    return area;
}

class StartupGuiTest : public ShellGuiTest {};

TEST_F(StartupGuiTest, MainIsShownAtItsSizeAndTheSmallWindowsWaitHiddenAsConfigured) {
    start();
    GtkWindow* main = gtk().windows().gtk_window("main");
    GtkWindow* mini = gtk().windows().gtk_window("mini");
    GtkWindow* entry = gtk().windows().gtk_window("entry");
    ASSERT_TRUE(main && mini && entry);

    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(main)));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(mini)));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(entry)));
    ASSERT_TRUE(wait_until([&] { return frame_of(main).has_value(); }));
    // The page is 990 x 600; the window's edge, whose margin resizes it, lies around it.
    int width = 0, height = 0;
    gtk_window_get_size(main, &width, &height);
    EXPECT_EQ(width, 990 + 2 * platform::kResizeMargin);
    EXPECT_EQ(height, 600 + 2 * platform::kResizeMargin);
    GtkWidget* page = GTK_WIDGET(gtk().windows().web_view("main"));
    EXPECT_EQ(gtk_widget_get_allocated_width(page), 990);
    EXPECT_EQ(gtk_widget_get_allocated_height(page), 600);
    // The main window cannot be made smaller than its first size.
    gtk_window_resize(main, 400, 300);
    wait_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_GE(gtk_widget_get_allocated_width(page), 990);
    EXPECT_GE(gtk_widget_get_allocated_height(page), 600);
    EXPECT_FALSE(gtk_window_get_decorated(main));
    EXPECT_TRUE(gtk_window_get_resizable(main));
    EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(main));

    for (GtkWindow* small : {mini, entry}) {
        EXPECT_FALSE(gtk_window_get_decorated(small));
        EXPECT_FALSE(gtk_window_get_resizable(small));
        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(small));
        EXPECT_TRUE(gtk_widget_get_app_paintable(GTK_WIDGET(small))) << "not transparent";
    }
    EXPECT_EQ(std::string(gtk_window_get_title(main)), "Tembrivol Lite");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "data" / "projects_covers"));
}

TEST_F(StartupGuiTest, TheSmallWindowsAppearAtTheRightCentreOfTheirMonitorWhenAModeShowsThem) {
    start();
    wait_for_page("entry");
    // A page asks for mini mode: the command runs on a worker, the windows change on the main
    // thread. (Asked from "main", the answer would be dropped with the window it closes.)
    EXPECT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", true}}), json({{"ok", nullptr}}));
    EXPECT_EQ(gtk().windows().gtk_window("main"), nullptr) << "main is closed in mini mode";
    GtkWindow* mini = gtk().windows().gtk_window("mini");
    ASSERT_TRUE(wait_until([&] { return frame_of(mini).has_value(); }));
    const GdkRectangle monitor = monitor_of(mini);
    wait_until([&] { return frame_of(mini)->x != 0; }, std::chrono::seconds(2));
    const Frame at = *frame_of(mini);
    EXPECT_EQ(at.width, 300);
    EXPECT_EQ(at.height, 700);
    EXPECT_EQ(at.x + at.width, monitor.x + monitor.width);
    EXPECT_EQ(at.y, monitor.y + (monitor.height - 700) / 2);

    // Collapsed: the entry strip, 26 x 140 after start-up, replaces the mini window.
    EXPECT_EQ(call("mini", "switch_to_mini_mode", {{"expanded", false}}), json({{"ok", nullptr}}));
    GtkWindow* entry = gtk().windows().gtk_window("entry");
    ASSERT_TRUE(wait_until([&] { return frame_of(entry).has_value() && !gtk_widget_get_visible(GTK_WIDGET(mini)); }));
    wait_until([&] { return frame_of(entry)->x != 0; }, std::chrono::seconds(2));
    const Frame strip = *frame_of(entry);
    EXPECT_EQ(strip.width, 26);
    EXPECT_EQ(strip.height, 140);
    EXPECT_EQ(strip.x + strip.width, monitor.x + monitor.width);
    EXPECT_EQ(strip.y, monitor.y + (monitor.height - 140) / 2);

    // Full mode again: a new main window, the small ones hidden.
    EXPECT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    ASSERT_NE(gtk().windows().gtk_window("main"), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtk().windows().gtk_window("main"))));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(entry)));
}

TEST_F(StartupGuiTest, TheSetupArgumentsReachSessionStorageUnchanged) {
    const std::string folder = "C:\\dir \"quoted\" 'single'\nsecond line\\";
    // A command the page leaves in place: the project list takes "create_project" away as soon
    // as it is shown (the project list's window tests follow that one).
    start({"tembrivol", "--args", "open_folder", folder});
    wait_for_page("main");
    EXPECT_EQ(js("main", "return sessionStorage.getItem('setup_args');"), json("open_folder " + folder));
    // Each page knows its window; only the main window gets the setup arguments.
    wait_for_page("mini");
    EXPECT_EQ(js("mini", "return [window.__tembrivol_window, sessionStorage.getItem('setup_args')];"),
              json::array({"mini", nullptr}));
    // They are stored again at every load of the page.
    ASSERT_NO_FATAL_FAILURE(
        load_anew("main", "sessionStorage.removeItem('setup_args'); location.reload(); return null;"));
    EXPECT_EQ(js("main", "return sessionStorage.getItem('setup_args');"), json("open_folder " + folder));
}

TEST_F(StartupGuiTest, ARejectedCommandLineStartsWithoutSetupArguments) {
    start({"tembrivol", "--args"});
    wait_for_page("main");
    EXPECT_EQ(js("main", "return sessionStorage.getItem('setup_args');"), json());
}

TEST_F(StartupGuiTest, TheTrayMenuSwitchesModesAndQuits) {
    start();
    platform::AppIndicatorTray& tray = gtk().tray();
    ASSERT_NE(tray.item("open_main"), nullptr);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(tray.item("open_main"))), "Full Mode");
    EXPECT_TRUE(gtk_widget_get_sensitive(tray.item("open_mini")));

    gtk_menu_item_activate(GTK_MENU_ITEM(tray.item("open_mini")));
    EXPECT_EQ(gtk().windows().gtk_window("main"), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtk().windows().gtk_window("entry"))));
    EXPECT_FALSE(gtk_widget_get_sensitive(tray.item("open_mini")));

    gtk_menu_item_activate(GTK_MENU_ITEM(tray.item("open_main")));
    EXPECT_NE(gtk().windows().gtk_window("main"), nullptr);
    EXPECT_TRUE(gtk_widget_get_sensitive(tray.item("open_mini")));

    EXPECT_TRUE(exit.codes.empty());
    gtk_menu_item_activate(GTK_MENU_ITEM(tray.item("quit")));
    EXPECT_EQ(exit.codes, std::vector<int>{0});
}

TEST_F(StartupGuiTest, TheMainWindowIsSavedAsAScreenshot) {
    start();
    wait_for_page("main");
    ASSERT_TRUE(wait_until(
        [&] { return js("main", "return document.querySelector('.status-bar')?.textContent ?? '';") != json(""); }));
    const auto shot = save_screenshot("main", "main.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 990);
    EXPECT_EQ(shot->height, 600);
}

}  // namespace
}  // namespace tembrivol::gui_test
