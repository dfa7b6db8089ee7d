/*
 * Runs a program as a child process with its stdin and stdout on pipes, sends one JSON request per
 * line and hands each JSON answer line back to the caller waiting for its id. A call first
 * registers a promise under its id and then writes; one reader thread parses the output and
 * fulfils the promises, and at the end of the output it releases the calls still waiting with
 * null. mutex_ guards the ids, the promises and the extra lines, while write_mutex_ guards the
 * input descriptor. finish() closes the input, reaps the child and joins the reader; the
 * destructor kills first and then takes the same way.
 */
#include "support/driver_client.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/env.hpp"

namespace tembrivol::test {

std::filesystem::path driver_path() { return TEMBRIVOL_DRIVER_PATH; }

DriverClient::DriverClient(const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& working_dir) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the original pipe ends out of the child. A driver that inherited the
    // write end of its own input would never see that input end.
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    // Under the sanitizers the driver is checked by the same options as the tests that start it
    // (halting on the first report, suppressions), unless the test names them itself.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (environment.contains(name)) continue;
        if (const auto value = karvo::env::get(name)) entries.push_back(std::string(name) + "=" + *value);
    }
    std::vector<char*> envp;
    // These pointers lead into the strings of entries, so they are taken only after the last
    // push_back, which could move the strings.
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = driver_path().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    // The test process may ignore SIGPIPE; the driver gets the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    // The two ends just closed are the child's. An output write end left open here would keep the
    // reader from ever seeing the end of the output.
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    pid_ = pid;
    input_fd_ = input[1];
    output_fd_ = output[0];
    reader_ = std::thread([this] { read_answers(); });
}

DriverClient::~DriverClient() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
    if (reader_.joinable()) reader_.join();
}

void DriverClient::write_line(const std::string& line) {
    const std::string text = line + "\n";
    std::lock_guard lock(write_mutex_);
    std::size_t written = 0;
    // A write may take only part of the line, so the loop goes on from `written`, under the lock,
    // and lines of different threads cannot mix. After finish() the descriptor is -1 and the line
    // is dropped.
    while (input_fd_ >= 0 && written < text.size()) {
        const ssize_t n = ::write(input_fd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the driver is gone; the call will time out
        written += static_cast<std::size_t>(n);
    }
}

nlohmann::json DriverClient::call(const std::string& command, const nlohmann::json& args) {
    std::int64_t id = 0;
    std::future<nlohmann::json> answer;
    {
        std::lock_guard lock(mutex_);
        // Read under the same lock in which the reader sets it: a call either sees the flag or is
        // registered in time to be released with null.
        if (output_ended_) return nullptr;
        id = next_id_++;
        answer = pending_[id].get_future();
    }
    // The promise is registered before the line is written, so even an immediate answer finds it.
    // mutex_ is free again by now, so the reader can go on while this write blocks.
    write_line(nlohmann::json{{"id", id}, {"cmd", command}, {"args", args}}.dump());
    // After a timeout the promise stays in pending_, so a late answer is still matched there and
    // does not become an extra line.
    if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return nullptr;
    return answer.get();
}

void DriverClient::send_raw(const std::string& line) { write_line(line); }

void DriverClient::read_answers() {
    FILE* output = ::fdopen(output_fd_, "r");
    if (output == nullptr) return;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while ((length = ::getline(&buffer, &capacity, output)) > 0) {
        std::string line(buffer, static_cast<std::size_t>(length));
        if (line.ends_with('\n')) line.pop_back();
        // With exceptions off, text that is not JSON gives a discarded value, which is no object
        // and so ends up in extra_lines_.
        nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
        std::lock_guard lock(mutex_);
        const auto id = answer.is_object() ? answer.find("id") : answer.end();
        const auto waiting =
            (id != answer.end() && id->is_number_integer()) ? pending_.find(id->get<std::int64_t>()) : pending_.end();
        if (waiting == pending_.end()) {
            extra_lines_.push_back(std::move(line));
            continue;
        }
        waiting->second.set_value(std::move(answer));
        pending_.erase(waiting);  // a second answer to the same id becomes an extra line
    }
    std::free(buffer);
    std::fclose(output);
    // A driver that died (a crash, a sanitizer's halt) answers nothing more: its calls end now
    // rather than each after the full wait.
    std::lock_guard lock(mutex_);
    output_ended_ = true;
    for (auto& [id, waiting] : pending_) waiting.set_value(nullptr);
    pending_.clear();
}

int DriverClient::finish() {
    if (pid_ <= 0) return -1;
    {
        std::lock_guard lock(write_mutex_);
        // Closing is the driver's signal to end. It happens under the write lock so that no writer
        // is left using a descriptor number that is already closed.
        if (input_fd_ >= 0) ::close(input_fd_);
        input_fd_ = -1;
    }
    int status = 0;
    pid_t waited = -1;
    // The driver drains its running calls before it exits; a minute is far more than they need.
    for (int i = 0; i < 600; ++i) {
        // WNOHANG answers 0 while the child still runs; 600 rounds of 100 ms make the minute.
        waited = ::waitpid(pid_, &status, WNOHANG);
        if (waited != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (waited == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        status = -1;
    }
    // The process is reaped and its id may be reused, so neither a second finish() nor the
    // destructor may signal it again.
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> DriverClient::extra_lines() const {
    std::lock_guard lock(mutex_);
    return extra_lines_;
}

}  // namespace tembrivol::test
