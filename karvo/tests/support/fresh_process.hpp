#pragma once
// Child processes for tests that need one (a crash, a hang, another user): this test program run
// again through exec, running one disabled test. A plain fork of a process whose thread pool has
// already worked can inherit a lock that a pool thread held at that instant, and the child then
// waits on it forever; a fresh process starts with no such state.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvo::test {

struct ChildOutcome {
    bool exited = false;  // ended through exit, not a signal
    int exit_code = -1;
    int signal = 0;
    std::string output;  // what the child passed to write_child_output
    // "exited with N", "hung (alarm)" or "killed by signal <name>".
    std::string description() const;
    // Exited with 0 and its test passed.
    bool passed() const { return exited && exit_code == 0; }
};

class FreshProcess {
public:
    // Starts `test_name` (a disabled test of this program) in a new process with these variables
    // set; it is sent SIGALRM after `alarm_seconds` (0: never). Its own output goes nowhere.
    FreshProcess(std::string_view test_name, const std::vector<std::pair<std::string, std::string>>& environment,
                 unsigned alarm_seconds = 0);
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;
    // Kills a child that was never waited for, so no test leaves one behind.
    ~FreshProcess();

    bool started() const { return pid_ > 0; }
    void kill();
    // Collects its output until it ends, then how it ended.
    ChildOutcome wait();

private:
    pid_t pid_ = -1;
    int output_fd_ = -1;
};

// In the child: whether this process was started by FreshProcess, and a way to hand text back.
bool is_fresh_child();
void write_child_output(std::string_view text);

}  // namespace karvo::test
