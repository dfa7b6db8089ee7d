#pragma once
// The application started for real in this process, on the virtual display: the GTK shell with its
// windows, pages and tray, start-up as the executable runs it, and the real command dispatcher on
// worker threads over recording command bodies. Tests drive the pages by running JavaScript in
// them and iterate the event loop themselves while they wait, always with a time limit.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "commands/worker_pool.hpp"
#include "platform/gtk_dialog_host.hpp"
#include "platform/gtk_shell.hpp"
#include "platform/x11_shortcut_host.hpp"
#include "services/page_services.hpp"
#include "shell/active_folder.hpp"
#include "shell/command_shell_services.hpp"
#include "shell/hosted_services.hpp"
#include "support/command_fakes.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {

using nlohmann::json;

// The data folder inside the test's temporary folder.
class TempAppFolders final : public shell::AppFolders {
public:
    explicit TempAppFolders(std::filesystem::path root) : root_(std::move(root)) {}
    commands::TextResult<std::filesystem::path> resolve_app_data_dir() override { return root_; }
    commands::TextResult<void> ensure_app_dirs(const std::filesystem::path& dir) override;
    commands::TextResult<std::string> read_log_level() override { return std::string("info"); }

private:
    std::filesystem::path root_;
};

class RecordingExit final : public shell::ProcessExit {
public:
    std::vector<int> codes;
    void end_process(int exit_code) override { codes.push_back(exit_code); }
};

class ShellGuiTest : public ::testing::Test {
protected:
    ~ShellGuiTest() override;

    // Starts the application with this command line, up to its event loop. The single instance
    // is a socket in the test's folder unless another is given.
    void start(std::vector<std::string> argv = {"tembrivol"},
               std::unique_ptr<platform::SingleInstance> single_instance = nullptr);

    // Iterates the event loop until `done` answers true; false after `limit`.
    static bool wait_until(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Runs `body` as an async function in the page of window `label` and answers its result as
    // JSON (undefined as null); `arguments` become its named parameters. A script error or no
    // answer within `limit` fails the test and answers nullopt.
    std::optional<json> js(const std::string& label, const std::string& body, const json& arguments = json::object(),
                           std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Waits until the window's page has loaded and knows its window.
    void wait_for_page(const std::string& label);

    // Runs `body` (a reload, another address; it answers null) in the window's page and waits
    // until the page that replaces it has loaded. The old page stays in place for a while after
    // the load has been asked for, and a script sent to it then may never be answered.
    void load_anew(const std::string& label, const std::string& body, const json& arguments = json::object());

    // From now on the window's page records every event it receives, as [name, payload].
    void record_events(const std::string& label);
    json events(const std::string& label);
    // Only the events with these names: the interface sends events of its own while it runs.
    json events(const std::string& label, const std::set<std::string>& names);

    // Posts {cmd, args} from the window's page and answers what its promise resolved to.
    std::optional<json> call(const std::string& label, const std::string& command, const json& args = json::object());

    // Saves what the window's page shows, at its size, as a PNG named `file_name` in the run's
    // screenshot folder, for people to look at. Answers the image's size; nullopt (after a test
    // failure) when the page could not be drawn or the file not written.
    struct ScreenshotSize {
        int width = 0;
        int height = 0;
    };
    std::optional<ScreenshotSize> save_screenshot(const std::string& label, const std::string& file_name);

    platform::GtkShell& gtk() { return *shell_; }
    // The folder the file manager shows, as "get_active_folder" answers it; tests set it.
    shell::ActiveFolder& active_folder() { return active_folder_; }
    // The chooser that the pages' dialogs use; tests answer it through its hook.
    platform::GtkDialogHost& dialogs() { return *dialogs_; }

    karvo::test::TempDir temp;
    TempAppFolders folders{temp / "data"};
    std::unique_ptr<shell::DesktopIntegration> desktop = shell::make_inactive_desktop_integration();
    RecordingExit exit;
    std::ostringstream out;
    std::ostringstream err;
    commands::test::WorkLog work;
    commands::test::FakeBodies bodies{work};
    // When set before start(), the dispatcher runs these bodies instead of the recording ones.
    commands::CommandBodies* real_bodies = nullptr;
    // The page services' folders: data, the program's folder, downloads; and what the opener was
    // asked to open instead of opening it.
    services::ServiceFolders service_folders{temp / "data", temp / "program", temp / "downloads"};
    services::FileScope scope{service_folders.app_data_dir, service_folders.resource_dir};
    std::vector<std::string> opened_addresses;
    // The account and analytics services the pages are handed; none unless a test sets them
    // before start().
    shell::HostedServices hosted_services;

private:
    std::unique_ptr<platform::GtkShell> shell_;
    services::KeyValueStores stores_;
    std::unique_ptr<platform::GtkDialogHost> dialogs_;
    platform::X11ShortcutHost shortcuts_;
    shell::ActiveFolder active_folder_;
    std::unique_ptr<shell::CommandShellServices> services_;
    std::unique_ptr<commands::WorkerPool> workers_;
    std::unique_ptr<commands::CommandDispatcher> dispatcher_;
};

}  // namespace tembrivol::gui_test
