#pragma once
// Stand-ins for what surrounds the dispatcher in tests: bodies and shell services that record each
// call, a responder that records its answers, and an executor whose tasks the test runs by hand.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_bodies.hpp"
#include "commands/responder.hpp"
#include "commands/shell_services.hpp"
#include "commands/task_executor.hpp"
#include "support/answer_printing.hpp"

namespace tembrivol::commands::test {

// One piece of work that reached the bodies or the shell: ["commit", "/d", "msg", "me"].
struct WorkRecord {
    nlohmann::json call;
    std::thread::id thread;
};

class WorkLog {
public:
    void add(nlohmann::json call);
    std::vector<WorkRecord> records() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<WorkRecord> records_;
};

class FakeBodies final : public CommandBodies {
public:
    explicit FakeBodies(WorkLog& log) : log_(log) {}

    // What every body answers, given the method's name; null by default. It may also throw.
    std::function<CommandAnswer(const std::string& method)> behaviour;

    CommandAnswer initialize_repository(const std::string& directory, const std::optional<std::string>& name) override;
    CommandAnswer open_repository(const std::string& directory) override;
    CommandAnswer need_commit(const std::string& directory) override;
    CommandAnswer commit(const std::string& directory, const std::string& message, const std::string& author) override;
    CommandAnswer delete_commit(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer edit_commit(const std::string& directory, const std::string& commit_hash,
                              const std::string& new_message) override;
    CommandAnswer switch_commit(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer diff_commits(const std::string& directory, const std::string& source_commit,
                               const std::string& target_commit) override;
    CommandAnswer get_commits(const std::string& directory) override;
    CommandAnswer get_active_commit(const std::string& directory) override;
    CommandAnswer get_lock_status(const std::string& directory) override;
    CommandAnswer get_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                  const std::string& mark) override;
    CommandAnswer unset_commit_mark(const std::string& directory, const std::string& commit_hash) override;
    CommandAnswer cleanup_lock_files(const std::string& directory) override;
    CommandAnswer update_ignore(const std::vector<std::string>& directories,
                                const std::vector<std::string>& file_types) override;
    CommandAnswer get_projects() override;
    CommandAnswer get_project(const std::string& id) override;
    CommandAnswer get_project_covers_folder() override;
    CommandAnswer delete_project(const std::string& id) override;
    CommandAnswer rename_project(const std::string& id, const std::string& name) override;
    CommandAnswer get_log_level() override;
    CommandAnswer set_log_level(const std::string& level) override;
    CommandAnswer set_log_dir(const std::string& dir) override;
    CommandAnswer example_command(const std::string& window_label) override;
    CommandAnswer open(const std::string& path) override;
    CommandAnswer get_log_dir() override;
    CommandAnswer cleanup_log_files(std::uint64_t days) override;
    CommandAnswer copy_dir(const std::string& source_path, const std::string& target_path) override;

private:
    CommandAnswer record(nlohmann::json call);
    WorkLog& log_;
};

class FakeShell final : public ShellServices {
public:
    explicit FakeShell(WorkLog& log) : log_(log) {}

    std::expected<void, std::string> mode_outcome;
    std::expected<std::string, std::string> active_folder = std::string();

    std::expected<void, std::string> open_main_mode(const std::optional<std::string>& project_id,
                                                    const std::optional<std::string>& setup_args) override;
    std::expected<void, std::string> open_mini_mode(bool expanded,
                                                    const std::optional<std::string>& project_id) override;
    std::expected<std::string, std::string> read_active_folder() override;
    void open_devtools(const std::string& window_label) override;
    // Records the request and returns, so that the test goes on.
    void end_process(int exit_code) override;

private:
    WorkLog& log_;
};

// The answers one call received.
struct Answer {
    bool ok = false;
    nlohmann::json value;  // the success value, or the failure text as a JSON string
    std::thread::id thread;
};

class AnswerLog {
public:
    std::unique_ptr<Responder> responder();
    std::vector<Answer> answers() const;
    void clear();
    // Waits until `count` answers have come (for tests with real threads); false after a
    // generous timeout.
    bool wait_for(std::size_t count) const;

private:
    friend class RecordingResponder;
    void add(Answer answer);
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Answer> answers_;
};

class ManualExecutor final : public TaskExecutor {
public:
    void submit(Task task) override { tasks.push_back(std::move(task)); }
    // Runs the pending task at `index` and removes it.
    void run(std::size_t index);
    void run_all();
    std::vector<Task> tasks;
};

}  // namespace tembrivol::commands::test
