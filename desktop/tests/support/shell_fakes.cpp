/*
 * Keeps windows, tray, folders and desktop integration in memory and writes the operations to one
 * shared journal. Fallible operations go through Journal::step, which counts them and returns an
 * injected error at the chosen index; the others use note and do not shift that index. Most window
 * operations go through FakeWindows::find, which records the call, then looks the window up and
 * hands it out to be read or changed. Since recording comes first, a failed operation is still
 * listed in the journal but leaves the state as it was.
 */
#include "support/shell_fakes.hpp"

#include "base/env.hpp"
#include "base/logging.hpp"

namespace tembrivol::shell::test {

// The index counts from 0 over fallible calls alone. With fail_at = 1 and the calls "has main" (a
// note), "create main /" and "focus main", the create is number 0 and passes, and the focus is
// number 1 and fails. Later calls succeed again, because the counter has moved past the index.
commands::TextResult<void> Journal::step(std::string call) {
    calls.push_back(call);
    const bool fails = fail_at && *fail_at == fallible_;
    ++fallible_;
    if (fails) return commands::fail_text("injected failure: " + call);
    return {};
}

void FakeWindows::put(const std::string& label, bool visible, bool minimized) {
    FakeWindow window;
    window.settings.label = label;
    window.visible = visible;
    window.minimized = minimized;
    // A window already stored under this label is replaced as a whole, so its size and placement
    // go back to their defaults.
    windows[label] = window;
}

// Fails either by injection or because the label is unknown; the error text tells which. The
// pointer leads into the map, whose elements do not move when others are added, so it holds until
// this window is erased.
commands::TextResult<FakeWindow*> FakeWindows::find(const std::string& call, const std::string& label) {
    if (auto ok = journal_.step(call + " " + label); !ok) return commands::fail_text(ok.error());
    const auto found = windows.find(label);
    if (found == windows.end()) return commands::fail_text("no window " + label);
    return &found->second;
}

bool FakeWindows::has_window(const std::string& label) {
    // A note, because the answer is a plain bool with no room for an error; fail_at therefore
    // never counts this call.
    journal_.note("has " + label);
    return windows.contains(label);
}

commands::TextResult<void> FakeWindows::create_window(const WindowSettings& settings) {
    if (auto ok = journal_.step("create " + settings.label + " " + settings.route); !ok) return ok;
    // A second create with the same label is recorded but refused, and the first window stays
    // untouched.
    if (windows.contains(settings.label)) return commands::fail_text("window exists: " + settings.label);
    FakeWindow window;
    window.settings = settings;
    window.visible = settings.visible;
    window.size = settings.size;
    windows[settings.label] = window;
    return {};
}

commands::TextResult<void> FakeWindows::close(const std::string& label) {
    auto window = find("close", label);
    if (!window) return commands::fail_text(window.error());
    // The pointer from find is dead after this line.
    windows.erase(label);
    return {};
}

commands::TextResult<bool> FakeWindows::is_minimized(const std::string& label) {
    auto window = find("is minimized", label);
    if (!window) return commands::fail_text(window.error());
    return (*window)->minimized;
}

commands::TextResult<void> FakeWindows::unminimize(const std::string& label) {
    auto window = find("unminimize", label);
    if (!window) return commands::fail_text(window.error());
    (*window)->minimized = false;
    return {};
}

commands::TextResult<bool> FakeWindows::is_visible(const std::string& label) {
    auto window = find("is visible", label);
    if (!window) return commands::fail_text(window.error());
    return (*window)->visible;
}

commands::TextResult<void> FakeWindows::show(const std::string& label) {
    auto window = find("show", label);
    if (!window) return commands::fail_text(window.error());
    (*window)->visible = true;
    return {};
}

commands::TextResult<void> FakeWindows::hide(const std::string& label) {
    auto window = find("hide", label);
    if (!window) return commands::fail_text(window.error());
    (*window)->visible = false;
    return {};
}

// No focus is stored: a test can see it only as "focus <label>" in the journal.
commands::TextResult<void> FakeWindows::set_focus(const std::string& label) {
    auto window = find("focus", label);
    if (!window) return commands::fail_text(window.error());
    return {};
}

commands::TextResult<void> FakeWindows::set_inner_size(const std::string& label, WindowSize size) {
    auto window = find("size " + std::to_string(size.width) + "x" + std::to_string(size.height), label);
    if (!window) return commands::fail_text(window.error());
    (*window)->size = size;
    return {};
}

commands::TextResult<void> FakeWindows::place_at_right_centre(const std::string& label) {
    auto window = find("place", label);
    if (!window) return commands::fail_text(window.error());
    (*window)->placed_at_right_centre = true;
    return {};
}

commands::TextResult<void> FakeWindows::emit_to(const std::string& label, const std::string& event,
                                                const nlohmann::json& payload) {
    // The label stands before the event here, whereas find would put it last, so the step and the
    // lookup are done separately. An empty payload is written as null, as in "emit main
    // on_window_show null".
    if (auto ok = journal_.step("emit " + label + " " + event + " " + payload.dump()); !ok) {
        return ok;
    }
    if (!windows.contains(label)) return commands::fail_text("no window " + label);
    return {};
}

commands::TextResult<void> FakeWindows::emit_all(const std::string& event, const nlohmann::json& payload) {
    // Succeeds even when there are no windows, since no label has to be found.
    return journal_.step("emit all " + event + " " + payload.dump());
}

commands::TextResult<void> FakeWindows::open_devtools(const std::string& label) {
    auto window = find("devtools", label);
    if (!window) return commands::fail_text(window.error());
    return {};
}

commands::TextResult<void> FakeTray::set_item_enabled(const std::string& id, bool enabled) {
    if (auto ok = journal_.step("tray " + id + (enabled ? " enabled" : " disabled")); !ok) {
        return ok;
    }
    // The parameter hides the member of the same name, hence this->. An unknown id is recorded and
    // succeeds but adds no item.
    if (this->enabled.contains(id)) this->enabled[id] = enabled;
    return {};
}

commands::TextResult<std::filesystem::path> FakeFolders::resolve_app_data_dir() {
    if (auto ok = journal_.step("resolve app data dir"); !ok) return commands::fail_text(ok.error());
    // Clearing app_data_dir makes the lookup fail with its own text, apart from an injected
    // failure.
    if (!app_data_dir) return commands::fail_text("App data directory not found");
    return *app_data_dir;
}

commands::TextResult<void> FakeFolders::ensure_app_dirs(const std::filesystem::path& app_data_dir) {
    return journal_.step("ensure app dirs " + app_data_dir.string());
}

commands::TextResult<std::string> FakeFolders::read_log_level() {
    if (auto ok = journal_.step("read log level"); !ok) return commands::fail_text(ok.error());
    // log_level is itself a result, so a test can store an error in it and have the read fail
    // without fail_at.
    return log_level;
}

void FakeDesktop::start_foreground_folder_watcher() {
    journal_.note("start foreground-folder watcher");
    // Read at this very moment, so a test can tell whether the variable had been set before the
    // watcher was started.
    log_filter_at_watcher_start = karvo::env::get(karvo::log::kFilterVariable);
}

std::vector<std::string> FakeApp::calls_since(std::size_t first) const {
    // `first` may be at most calls.size(), which gives an empty list. A test takes the size before
    // an operation and passes it here afterwards.
    return {journal.calls.begin() + static_cast<std::ptrdiff_t>(first), journal.calls.end()};
}

}  // namespace tembrivol::shell::test
