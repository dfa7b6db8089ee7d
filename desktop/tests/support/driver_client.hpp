#pragma once
// The headless driver as a separate process, called the way the interface calls commands: each
// call gets its own id, and answers are matched to their calls by id whatever order they come in.
// Any number of threads may call at once.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tembrivol::test {

class DriverClient {
public:
    // Starts the driver in `working_dir` with exactly these environment variables.
    DriverClient(const std::map<std::string, std::string>& environment, const std::filesystem::path& working_dir);
    // Kills a driver that is still running.
    ~DriverClient();
    DriverClient(const DriverClient&) = delete;
    DriverClient& operator=(const DriverClient&) = delete;

    bool started() const { return pid_ > 0; }

    // The answer line of the call, {"id": ..., "ok": ...} or {"id": ..., "err": ...}; null when none
    // came within a minute or the driver's output has ended.
    nlohmann::json call(const std::string& command, const nlohmann::json& args);
    // Writes a raw line and returns at once; its answer, if any, lands in extra_lines().
    void send_raw(const std::string& line);

    // Ends the input and waits for the driver to exit; its exit code, or -1 for a driver that did
    // not exit by itself (a crash, a signal, a hang).
    int finish();

    // Lines that answered no pending call: raw calls' answers, duplicates, garbage.
    std::vector<std::string> extra_lines() const;

private:
    void read_answers();
    void write_line(const std::string& line);

    pid_t pid_ = -1;
    int input_fd_ = -1;
    int output_fd_ = -1;
    std::thread reader_;

    mutable std::mutex mutex_;
    std::int64_t next_id_ = 1;
    std::map<std::int64_t, std::promise<nlohmann::json>> pending_;
    bool output_ended_ = false;
    std::vector<std::string> extra_lines_;
    std::mutex write_mutex_;
};

// The driver built beside the tests.
std::filesystem::path driver_path();

}  // namespace tembrivol::test
