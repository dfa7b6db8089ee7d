#include "shell/second_instance.hpp"

#include <nlohmann/json.hpp>

#include "shell/setup_args.hpp"
#include "shell/window_modes.hpp"

namespace tembrivol::shell {

void on_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd) {
    if (auto setup_args = setup_args_from_argv(argv, app.out)) {
        app.out << "setup_args--: " << *setup_args << '\n' << std::flush;
        (void)app.windows.emit_all("on_setup_args_change", {{"setup_args", *setup_args}});
    }
    // The keys are written in sorted order, which is the order the page expects: "args", "cwd".
    (void)app.windows.emit_all("single-instance", {{"args", argv}, {"cwd", cwd}});
    // A start with nothing to hand over is a user looking for the program, who may have no tray
    // to find it in.
    if (argv.size() <= 1) (void)show_current_mode(app);
}

}  // namespace tembrivol::shell
