#pragma once
// The window tests that run the application's own command bodies: these read and write the user's
// folders (home, data folder, library configuration), so every one of them points into the test's
// temporary folder, made as start-up makes it.

#include "commands/app_command_bodies.hpp"
#include "commands/app_dirs.hpp"
#include "gui/shell_gui_fixture.hpp"
#include "support/scoped_env.hpp"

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

}  // namespace tembrivol::gui_test
