// The headless driver: runs command calls read from standard input through the real dispatcher and
// command bodies, without any window, and writes each answer to standard output as it completes.
// A harness for tests and benchmarks, not a user feature.
//
//   input, one call per line:   {"id": 1, "cmd": "get_commits", "args": {"directory": "/p"}}
//   output, one answer per line: {"id": 1, "ok": [...]}   or   {"id": 1, "err": "project not found"}
//
// Answers come in the order calls finish, not the order they came in. At the end of the input the
// driver waits for every call still running, then exits with 0; "quit_app" ends it at once.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "commands/app_command_bodies.hpp"
#include "commands/app_dirs.hpp"
#include "commands/dispatcher.hpp"
#include "commands/headless_shell.hpp"
#include "commands/worker_pool.hpp"
#include "driver/answer_channel.hpp"
#include "driver/call_line.hpp"

namespace {

// Commands that print ("set_log_level", "example_command") would break the answer lines, so
// answers get standard output to themselves and everything else printed goes to standard error.
int take_answer_output() {
    std::fflush(stdout);
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("tembrivol-driver: cannot set up standard output");
        return -1;
    }
    return answers;
}

// The folders that the application makes at start-up, so that the registry can be written.
void make_app_folders() {
    using namespace tembrivol::commands;
    auto app_dir = resolve_app_data_dir();
    if (auto made = app_dir ? ensure_app_dirs(*app_dir) : TextResult<void>(fail_text(app_dir.error())); !made) {
        std::fprintf(stderr, "tembrivol-driver: application folders: %s\n", made.error().c_str());
    }
}

}  // namespace

int main() {
    using namespace tembrivol;
    const int answer_fd = take_answer_output();
    if (answer_fd < 0) return 1;
    make_app_folders();

    driver::AnswerChannel answers(answer_fd);
    commands::AppCommandBodies bodies;
    commands::HeadlessShell shell;
    {
        commands::WorkerPool pool;  // declared last: drained before the bodies and the shell go
        commands::CommandDispatcher dispatcher(bodies, shell, pool);
        const std::string window_label = "driver";
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            auto parsed = driver::parse_call_line(line, window_label);
            if (!parsed) {
                answers.fail(parsed.error().id, std::move(parsed.error().text));
                continue;
            }
            dispatcher.dispatch_command(std::move(parsed->call), answers.responder(std::move(parsed->id)));
        }
    }
    ::close(answer_fd);
    return 0;
}
