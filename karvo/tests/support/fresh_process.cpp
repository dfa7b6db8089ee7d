/*
 * Runs the current test binary again with a filter for one test and carries text back over a pipe.
 * The constructor prepares arguments and environment, forks and execs; the child learns the number
 * of the pipe's write end from an environment variable, and write_child_output writes there. In
 * the parent, wait() reads to end of file, reaps the child and clears pid_, after which kill()
 * does nothing and the destructor has only the read end to close.
 */
#include "support/fresh_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/env.hpp"

namespace karvo::test {
namespace {

constexpr const char* kOutputVariable = "KARVO_TEST_CHILD_OUTPUT_FD";

}  // namespace

std::string ChildOutcome::description() const {
    if (exited) return "exited with " + std::to_string(exit_code);
    if (signal == SIGALRM) return "hung (alarm)";
    return std::string("killed by signal ") + ::strsignal(signal);
}

FreshProcess::FreshProcess(std::string_view test_name,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           unsigned alarm_seconds) {
    int fds[2];
    // On failure pid_ stays -1, which started() and wait() take as "not started". Close-on-exec
    // drops the read end in the child.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // Everything the child needs is prepared before the fork: between fork and exec it may only
    // make async-signal-safe calls.
    const std::string filter = "--gtest_filter=" + std::string(test_name);
    const char* argv[] = {"karvo_tests", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    std::vector<std::string> assignments;
    for (char** variable = ::environ; *variable != nullptr; ++variable) assignments.emplace_back(*variable);
    for (const auto& [name, value] : environment) assignments.push_back(name + "=" + value);
    assignments.push_back(std::string(kOutputVariable) + "=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    // Pointers are taken only once the vector is complete, because a later push_back could move
    // the strings they point into.
    for (auto& assignment : assignments) envp.push_back(assignment.data());
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
        ::fcntl(fds[1], F_SETFD, 0);  // the one descriptor the child keeps
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        if (alarm_seconds > 0) ::alarm(alarm_seconds);  // kept across exec
        ::execve("/proc/self/exe", const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    // The parent has closed its write end by now; if it were still open, wait() would never see
    // end of file.
    output_fd_ = fds[0];
}

FreshProcess::~FreshProcess() {
    if (pid_ > 0) {
        // Without the kill, wait() would block until the child ended by itself.
        kill();
        (void)wait();
    }
    if (output_fd_ >= 0) ::close(output_fd_);
}

void FreshProcess::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ChildOutcome FreshProcess::wait() {
    ChildOutcome outcome;
    if (pid_ <= 0) {
        outcome.output = "the child process could not be started";
        return outcome;
    }
    char buffer[4096];
    // Reading comes before waitpid: a child blocked on a full pipe could not exit until someone
    // drained it.
    for (;;) {
        const auto n = ::read(output_fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    outcome.exited = WIFEXITED(status);
    if (outcome.exited) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

bool is_fresh_child() { return env::get(kOutputVariable).has_value(); }

void write_child_output(std::string_view text) {
    const auto variable = env::get(kOutputVariable);
    if (!variable) return;
    const int fd = std::atoi(variable->c_str());
    std::size_t written = 0;
    while (written < text.size()) {
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // A write may be partial: if 4 of 10 bytes are taken, the next call sends the remaining 6.
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace karvo::test
