#pragma once
// Recording stand-ins for the shell's platform: windows, tray, data folder, desktop integration
// and process exit. Every operation is written to one journal, in order, as a short text
// ("show main", "emit main on_window_show null"); the journal can make its n-th fallible
// operation fail, to show that an algorithm stops there.

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/app_handle.hpp"

namespace tembrivol::shell::test {

class Journal {
public:
    std::vector<std::string> calls;
    // The index, among fallible operations, of the one that fails.
    std::optional<std::size_t> fail_at;

    // Records an operation that cannot fail.
    void note(std::string call) { calls.push_back(std::move(call)); }
    // Records a fallible operation and answers whether it fails.
    commands::TextResult<void> step(std::string call);
    std::size_t fallible_count() const { return fallible_; }

private:
    std::size_t fallible_ = 0;
};

struct FakeWindow {
    WindowSettings settings;
    bool visible = false;
    bool minimized = false;
    bool placed_at_right_centre = false;
    WindowSize size;
};

class FakeWindows final : public WindowHost {
public:
    explicit FakeWindows(Journal& journal) : journal_(journal) {}

    // Adds a window without recording anything, as the state a test starts from.
    void put(const std::string& label, bool visible, bool minimized = false);

    std::map<std::string, FakeWindow> windows;

    bool has_window(const std::string& label) override;
    commands::TextResult<void> create_window(const WindowSettings& settings) override;
    commands::TextResult<void> close(const std::string& label) override;
    commands::TextResult<bool> is_minimized(const std::string& label) override;
    commands::TextResult<void> unminimize(const std::string& label) override;
    commands::TextResult<bool> is_visible(const std::string& label) override;
    commands::TextResult<void> show(const std::string& label) override;
    commands::TextResult<void> hide(const std::string& label) override;
    commands::TextResult<void> set_focus(const std::string& label) override;
    commands::TextResult<void> set_inner_size(const std::string& label, WindowSize size) override;
    commands::TextResult<void> place_at_right_centre(const std::string& label) override;
    commands::TextResult<void> emit_to(const std::string& label, const std::string& event,
                                       const nlohmann::json& payload) override;
    commands::TextResult<void> emit_all(const std::string& event, const nlohmann::json& payload) override;
    commands::TextResult<void> open_devtools(const std::string& label) override;

private:
    commands::TextResult<FakeWindow*> find(const std::string& call, const std::string& label);
    Journal& journal_;
};

class FakeTray final : public TrayHost {
public:
    explicit FakeTray(Journal& journal) : journal_(journal) {}
    std::map<std::string, bool> enabled{{"open_main", true}, {"open_mini", true}, {"quit", true}};
    commands::TextResult<void> set_item_enabled(const std::string& id, bool enabled) override;

private:
    Journal& journal_;
};

class FakeFolders final : public AppFolders {
public:
    explicit FakeFolders(Journal& journal) : journal_(journal) {}
    std::optional<std::filesystem::path> app_data_dir = std::filesystem::path("/data/app");
    commands::TextResult<std::string> log_level = std::string("debug");

    commands::TextResult<std::filesystem::path> resolve_app_data_dir() override;
    commands::TextResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir) override;
    commands::TextResult<std::string> read_log_level() override;

private:
    Journal& journal_;
};

class FakeDesktop final : public DesktopIntegration {
public:
    explicit FakeDesktop(Journal& journal) : journal_(journal) {}
    commands::TextResult<void> add_context_menu() override { return journal_.step("add context menu"); }
    void start_foreground_folder_watcher() override;
    // The log-filter variable when the watcher was started.
    std::optional<std::string> log_filter_at_watcher_start;

private:
    Journal& journal_;
};

class FakeExit final : public ProcessExit {
public:
    explicit FakeExit(Journal& journal) : journal_(journal) {}
    void end_process(int exit_code) override { journal_.note("end process " + std::to_string(exit_code)); }

private:
    Journal& journal_;
};

// All of the above around one journal, and the handle that the algorithms receive.
struct FakeApp {
    Journal journal;
    FakeWindows windows{journal};
    FakeTray tray{journal};
    FakeFolders folders{journal};
    FakeDesktop desktop{journal};
    FakeExit exit{journal};
    std::ostringstream out;
    AppHandle handle{windows, tray, folders, desktop, exit, CommandLine{}, out};

    // The journal from `first` on, to look at what one operation did.
    std::vector<std::string> calls_since(std::size_t first) const;
};

}  // namespace tembrivol::shell::test
