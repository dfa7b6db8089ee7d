#pragma once
// The window tests that run the application's own command bodies: these read and write the user's
// folders (home, data folder, library configuration), so every one of them points into the test's
// temporary folder, made as start-up makes it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/app_command_bodies.hpp"
#include "commands/app_dirs.hpp"
#include "gui/shell_gui_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::gui_test {

class RealApplicationGuiTest : public ShellGuiTest {
protected:
    void SetUp() override {
        vars.set("HOME", (temp / "home").string());
        vars.set("USERPROFILE", (temp / "home").string());
        vars.set("XDG_DATA_HOME", (temp / "xdg").string());
        vars.set("CONFIG_DIR", (temp / "config.toml").string());
        auto data = commands::resolve_app_data_dir();
        ASSERT_TRUE(data && commands::ensure_app_dirs(*data));
        real_bodies = &app_bodies;
    }

    karvo::test::ScopedEnv vars;
    commands::AppCommandBodies app_bodies;
};

// Helpers a page script can start with. They act as a person would: a click on a button found by
// its text or label, text typed into a field (through the input event React listens to), a pause
// for the page to draw.
inline constexpr const char* kPersonHelpers = R"(
    const dialog = () => document.querySelector('[role=dialog]');
    const named = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
    const button = (root, text) => [...(root ?? document).querySelectorAll('button, [role=menuitem]')].find((b) => named(b) === text);
    const click = (root, text) => {
        const target = button(root, text);
        if (!target) throw new Error('no button ' + text);
        target.click();
    };
    const type = (input, text) => {
        input.focus();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
        input.dispatchEvent(new Event('input', {bubbles: true}));
    };
    const settle = () => new Promise((resolve) => setTimeout(resolve, 50));
)";

// The window tests whose page services and commands share one data folder, as in the application.
class SharedDataGuiTest : public RealApplicationGuiTest {
protected:
    void SetUp() override {
        RealApplicationGuiTest::SetUp();
        if (HasFatalFailure()) return;
        const auto data = commands::resolve_app_data_dir();
        ASSERT_TRUE(data);
        app_data = *data;
        std::filesystem::create_directory_symlink(app_data, temp / "data");
    }

    // Registers a folder (made with one file) natively, as another window or a second launch would;
    // answers the project's id ("" when that failed, with the test failed too).
    std::string register_project(const std::filesystem::path& folder, const std::string& name) {
        karvo::test::write_file(folder / "plan.txt", "plan of " + name);
        const auto id = app_bodies.initialize_repository(folder.string(), name);
        EXPECT_TRUE(id && id->is_string()) << (id ? id->dump() : id.error());
        return id && id->is_string() ? id->get<std::string>() : "";
    }

    // Runs a script in the page of `page_window`, after the person's helpers and `page_helpers`.
    std::optional<json> page(const std::string& body, const json& arguments = json::object()) {
        return js(page_window, std::string(kPersonHelpers) + page_helpers + body, arguments);
    }

    // Runs `body` until it answers `expected` or `limit` passes; answers the last answer.
    json eventually(const std::string& body, const json& expected,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        json last;
        wait_until(
            [&] {
                last = page(body).value_or(json("no answer"));
                return last == expected;
            },
            limit);
        return last;
    }

    std::filesystem::path app_data;
    std::string page_window = "main";
    // The test's own helpers, beside the person's.
    const char* page_helpers = "";
};

}  // namespace tembrivol::gui_test
