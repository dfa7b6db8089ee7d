#include <gio/gio.h>
#include <gtk/gtk.h>

#include "gui/shell_gui_fixture.hpp"
#include "platform/bus_single_instance.hpp"
#include "platform/dual_single_instance.hpp"
#include "platform/socket_single_instance.hpp"

namespace tembrivol::gui_test {
namespace {

struct Child {
    bool exited = false;
    int status = -1;
};

class SecondLaunchGuiTest : public ShellGuiTest {
protected:
    // Starts the real program as a second launch from `cwd` with `extra_env`, and waits while the
    // first instance (this test) keeps its loop running. Answers the exit status.
    std::optional<int> launch_again(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                    const std::vector<std::pair<std::string, std::string>>& extra_env) {
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        gchar** env = g_get_environ();
        for (const auto& [name, value] : extra_env) env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
        GPid pid = 0;
        GError* error = nullptr;
        const bool spawned = g_spawn_async(cwd.c_str(), args.data(), env,
                                           GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                                           nullptr, &pid, &error);
        g_strfreev(env);
        if (!spawned) {
            ADD_FAILURE() << error->message;
            g_clear_error(&error);
            return std::nullopt;
        }
        Child child;
        g_child_watch_add(
            pid,
            [](GPid done, gint status, gpointer data) {
                auto* child = static_cast<Child*>(data);
                child->status = status;
                child->exited = true;
                g_spawn_close_pid(done);
            },
            &child);
        if (!wait_until([&] { return child.exited; })) {
            kill(pid, SIGKILL);
            wait_until([&] { return child.exited; }, std::chrono::seconds(5));
            ADD_FAILURE() << "the second launch did not end";
            return std::nullopt;
        }
        return WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
    }

    void expect_hand_over(const std::vector<std::pair<std::string, std::string>>& extra_env) {
        wait_for_page("main");
        wait_for_page("entry");
        record_events("main");
        record_events("entry");
        const std::filesystem::path cwd = temp / "launched from here";
        std::filesystem::create_directories(cwd);
        const std::string folder = "/home/me/My \"Project\" $HOME %V";
        const std::vector<std::string> argv = {TEMBRIVOL_EXECUTABLE, "--args", "create_project", folder};
        EXPECT_EQ(launch_again(argv, cwd, extra_env), 0);

        const json setup_args = json::array({"on_setup_args_change", {{"setup_args", "create_project " + folder}}});
        const json single = json::array({"single-instance", {{"args", argv}, {"cwd", cwd.string()}}});
        // The interface stores settings and signals its windows meanwhile; only the hand-over counts.
        const std::set<std::string> hand_over{"on_setup_args_change", "single-instance"};
        for (const char* label : {"main", "entry"}) {
            SCOPED_TRACE(label);
            wait_until([&] { return events(label, hand_over).size() >= 2; }, std::chrono::seconds(5));
            EXPECT_EQ(events(label, hand_over), json::array({setup_args, single}));
        }
        EXPECT_NE(out.str().find("setup_args--: create_project " + folder + "\n"), std::string::npos) << out.str();

        // Without setup arguments only "single-instance" comes.
        EXPECT_EQ(launch_again({TEMBRIVOL_EXECUTABLE}, cwd, extra_env), 0);
        wait_until([&] { return events("main", hand_over).size() >= 3; }, std::chrono::seconds(5));
        EXPECT_EQ(events("main", hand_over).back(),
                  json::array({"single-instance", {{"args", {TEMBRIVOL_EXECUTABLE}}, {"cwd", cwd.string()}}}));
        // The second launch made no window of its own, and this instance showed none for it.
        EXPECT_EQ(gtk().windows().gtk_window("mini") != nullptr &&
                      gtk_widget_get_visible(GTK_WIDGET(gtk().windows().gtk_window("mini"))),
                  false);
    }
};

TEST_F(SecondLaunchGuiTest, WithoutABusTheLaunchArrivesOverTheSocket) {
    const std::filesystem::path runtime = temp / "runtime";
    std::filesystem::create_directories(runtime);
    // The primary holds the bus and the socket, as every start that has a bus does.
    start({"tembrivol"}, std::make_unique<platform::DualSingleInstance>(
                             std::make_unique<platform::SocketSingleInstance>(runtime / "com.quavelt.tembrivol-lite"),
                             std::make_unique<platform::BusSingleInstance>()));
    expect_hand_over(
        {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}, {"XDG_RUNTIME_DIR", runtime.string()}});
}

// The first start had no session bus, the later one has: it must not become a second primary.
TEST_F(SecondLaunchGuiTest, APrimaryStartedWithoutABusTakesALaunchThatHasOne) {
    const std::filesystem::path runtime = temp / "runtime";
    std::filesystem::create_directories(runtime);
    start({"tembrivol"},
          std::make_unique<platform::DualSingleInstance>(
              std::make_unique<platform::SocketSingleInstance>(runtime / "com.quavelt.tembrivol-lite"), nullptr));
    expect_hand_over({{"XDG_RUNTIME_DIR", runtime.string()}});
}

// Without a tray host a plain start is the user's only way back to a hidden window.
TEST_F(SecondLaunchGuiTest, APlainStartBringsTheCurrentModeBack) {
    const std::filesystem::path runtime = temp / "runtime";
    std::filesystem::create_directories(runtime);
    start({"tembrivol"}, std::make_unique<platform::SocketSingleInstance>(runtime / "com.quavelt.tembrivol-lite"));
    wait_for_page("entry");
    const auto shown = [&](const char* label) {
        GtkWindow* window = gtk().windows().gtk_window(label);
        return window != nullptr && gtk_widget_get_visible(GTK_WIDGET(window));
    };
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_RUNTIME_DIR", runtime.string()}};

    // Mini mode, collapsed, with the entry strip closed away.
    ASSERT_EQ(call("entry", "switch_to_mini_mode", {{"expanded", false}}), json({{"ok", nullptr}}));
    ASSERT_TRUE(wait_until([&] { return shown("entry"); }));
    gtk_window_close(gtk().windows().gtk_window("entry"));
    ASSERT_TRUE(wait_until([&] { return !shown("entry"); }));
    EXPECT_EQ(launch_again({TEMBRIVOL_EXECUTABLE}, temp.path(), env), 0);
    EXPECT_TRUE(wait_until([&] { return shown("entry"); })) << "the entry strip did not come back";
    EXPECT_FALSE(gtk().windows().has_window("main"));

    // Full mode, with the main window minimised.
    ASSERT_EQ(call("entry", "switch_to_main_mode"), json({{"ok", nullptr}}));
    ASSERT_TRUE(wait_until([&] { return shown("main"); }));
    gtk_widget_hide(GTK_WIDGET(gtk().windows().gtk_window("main")));
    EXPECT_EQ(launch_again({TEMBRIVOL_EXECUTABLE}, temp.path(), env), 0);
    EXPECT_TRUE(wait_until([&] { return shown("main"); })) << "the main window did not come back";
    EXPECT_FALSE(shown("entry"));
}

TEST_F(SecondLaunchGuiTest, OverTheSessionBus) {
    ASSERT_TRUE(platform::BusSingleInstance::bus_available()) << "run under dbus-run-session";
    start({"tembrivol"}, std::make_unique<platform::BusSingleInstance>());
    // A socket the second launch would find is of no use to it: it must come over the bus.
    expect_hand_over({{"XDG_RUNTIME_DIR", (temp / "nowhere").string()}});
}

}  // namespace
}  // namespace tembrivol::gui_test
