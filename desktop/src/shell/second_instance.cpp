#include "shell/second_instance.hpp"

#include <nlohmann/json.hpp>

#include "shell/setup_args.hpp"

namespace tembrivol::shell {

void on_second_instance(AppHandle& app, const std::vector<std::string>& argv,
                        const std::string& cwd) {
    if (auto setup_args = setup_args_from_argv(argv, app.out)) {
        app.out << "setup_args--: " << *setup_args << '\n' << std::flush;
        (void)app.windows.emit_all("on_setup_args_change", {{"setup_args", *setup_args}});
    }
    // The keys are written in sorted order, which is the order the page expects: "args", "cwd".
    (void)app.windows.emit_all("single-instance", {{"args", argv}, {"cwd", cwd}});
}

}  // namespace tembrivol::shell
