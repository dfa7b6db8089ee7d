/*
 * Records calls to the fake bodies and shell as JSON arrays, method name first, together with the
 * id of the calling thread. The bodies then answer through one optional hook, and the shell
 * answers from preset fields. Results come back through responders that append to an answer log,
 * on which a test can wait when real threads are involved. Both logs guard their lists with a
 * mutex and hand out copies, whereas the manual executor has no lock and runs tasks on the thread
 * that calls it.
 */
#include "support/command_fakes.hpp"

#include <chrono>

namespace tembrivol::commands::test {

using nlohmann::json;

namespace {
// An absent value becomes null instead of being dropped, so later arguments keep their position
// and an empty string stays distinct from no value.
json optional_json(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }
}  // namespace

// Runs on the caller's thread, so the stored id tells a test where the work was done. Entries are
// ordered by who got the lock first.
void WorkLog::add(json call) {
    std::lock_guard lock(mutex_);
    records_.push_back({std::move(call), std::this_thread::get_id()});
}

// The copy is made while the lock is held, so a test can walk through it while other threads keep
// adding.
std::vector<WorkRecord> WorkLog::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void WorkLog::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

CommandAnswer FakeBodies::record(json call) {
    // The name is copied out first because the next line moves `call` away. `at(0)` throws on an
    // empty array, so callers must put the method name in front.
    const std::string method = call.at(0).get<std::string>();
    log_.add(std::move(call));
    // Called after the record is stored and the log's lock released: a hook that throws still
    // leaves its call in the log, and a hook may read the log without deadlock. The hook itself is
    // unguarded, so set it before worker threads start.
    if (behaviour) return behaviour(method);
    return json(nullptr);
}

CommandAnswer FakeBodies::initialize_repository(const std::string& directory, const std::optional<std::string>& name) {
    return record({"initialize_repository", directory, optional_json(name)});
}
// Two strings in braces form an array, ["open_repository", "/d"]; the JSON library builds an
// object only when each element is itself a pair starting with a string.
CommandAnswer FakeBodies::open_repository(const std::string& directory) {
    return record({"open_repository", directory});
}
CommandAnswer FakeBodies::need_commit(const std::string& directory) { return record({"need_commit", directory}); }
CommandAnswer FakeBodies::commit(const std::string& directory, const std::string& message, const std::string& author) {
    return record({"commit", directory, message, author});
}
CommandAnswer FakeBodies::delete_commit(const std::string& directory, const std::string& commit_hash) {
    return record({"delete_commit", directory, commit_hash});
}
CommandAnswer FakeBodies::edit_commit(const std::string& directory, const std::string& commit_hash,
                                      const std::string& new_message) {
    return record({"edit_commit", directory, commit_hash, new_message});
}
CommandAnswer FakeBodies::switch_commit(const std::string& directory, const std::string& commit_hash) {
    return record({"switch_commit", directory, commit_hash});
}
CommandAnswer FakeBodies::diff_commits(const std::string& directory, const std::string& source_commit,
                                       const std::string& target_commit) {
    return record({"diff_commits", directory, source_commit, target_commit});
}
CommandAnswer FakeBodies::get_commits(const std::string& directory) { return record({"get_commits", directory}); }
CommandAnswer FakeBodies::get_active_commit(const std::string& directory) {
    return record({"get_active_commit", directory});
}
CommandAnswer FakeBodies::get_lock_status(const std::string& directory) {
    return record({"get_lock_status", directory});
}
CommandAnswer FakeBodies::get_commit_mark(const std::string& directory, const std::string& commit_hash) {
    return record({"get_commit_mark", directory, commit_hash});
}
CommandAnswer FakeBodies::set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                          const std::string& mark) {
    return record({"set_commit_mark", directory, commit_hash, mark});
}
CommandAnswer FakeBodies::unset_commit_mark(const std::string& directory, const std::string& commit_hash) {
    return record({"unset_commit_mark", directory, commit_hash});
}
CommandAnswer FakeBodies::cleanup_lock_files(const std::string& directory) {
    return record({"cleanup_lock_files", directory});
}
// The lists stay nested: directories {"a"} and no file types are recorded as ["update_ignore",
// ["a"], []].
CommandAnswer FakeBodies::update_ignore(const std::vector<std::string>& directories,
                                        const std::vector<std::string>& file_types) {
    return record({"update_ignore", directories, file_types});
}
// Even without arguments the braces make a one-element array, which `record` relies on to read the
// name.
CommandAnswer FakeBodies::get_projects() { return record({"get_projects"}); }
CommandAnswer FakeBodies::get_project(const std::string& id) { return record({"get_project", id}); }
CommandAnswer FakeBodies::get_project_covers_folder() { return record({"get_project_covers_folder"}); }
CommandAnswer FakeBodies::delete_project(const std::string& id) { return record({"delete_project", id}); }
CommandAnswer FakeBodies::rename_project(const std::string& id, const std::string& name) {
    return record({"rename_project", id, name});
}
CommandAnswer FakeBodies::get_log_level() { return record({"get_log_level"}); }
CommandAnswer FakeBodies::set_log_level(const std::string& level) { return record({"set_log_level", level}); }
CommandAnswer FakeBodies::set_log_dir(const std::string& dir) { return record({"set_log_dir", dir}); }
CommandAnswer FakeBodies::example_command(const std::string& window_label) {
    return record({"example_command", window_label});
}
CommandAnswer FakeBodies::open(const std::string& path) { return record({"open", path}); }
CommandAnswer FakeBodies::get_log_dir() { return record({"get_log_dir"}); }
// The number is stored as a number, so 7 days gives ["cleanup_log_files", 7], not "7".
CommandAnswer FakeBodies::cleanup_log_files(std::uint64_t days) { return record({"cleanup_log_files", days}); }
CommandAnswer FakeBodies::copy_dir(const std::string& source_path, const std::string& target_path) {
    return record({"copy_dir", source_path, target_path});
}

// With no project and setup arguments "x" this records ["open_main_mode", null, "x"]. The outcome
// is shared with `open_mini_mode` and is success until a test sets an error.
std::expected<void, std::string> FakeShell::open_main_mode(const std::optional<std::string>& project_id,
                                                           const std::optional<std::string>& setup_args) {
    log_.add({"open_main_mode", optional_json(project_id), optional_json(setup_args)});
    return mode_outcome;
}
std::expected<void, std::string> FakeShell::open_mini_mode(bool expanded,
                                                           const std::optional<std::string>& project_id) {
    log_.add({"open_mini_mode", expanded, optional_json(project_id)});
    return mode_outcome;
}
// Succeeds with an empty folder name unless the test presets another result.
std::expected<std::string, std::string> FakeShell::read_active_folder() {
    log_.add({"read_active_folder"});
    return active_folder;
}
void FakeShell::open_devtools(const std::string& window_label) { log_.add({"open_devtools", window_label}); }
void FakeShell::end_process(int exit_code) { log_.add({"end_process", exit_code}); }

// Does not enforce a single answer: a second `succeed` or `fail` adds another entry, so a test can
// detect a call answered twice. The log is held by reference and must outlive the responder.
class RecordingResponder final : public Responder {
public:
    explicit RecordingResponder(AnswerLog& log) : log_(log) {}
    void succeed(json value) override { log_.add({true, std::move(value), std::this_thread::get_id()}); }
    void fail(std::string text) override { log_.add({false, json(std::move(text)), std::this_thread::get_id()}); }

private:
    AnswerLog& log_;
};

// Answers from different responders land in one list in order of arrival, with nothing to tell
// which responder gave them.
std::unique_ptr<Responder> AnswerLog::responder() { return std::make_unique<RecordingResponder>(*this); }

void AnswerLog::add(Answer answer) {
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    // Notified after the inner block has released the mutex, so a woken waiter does not at once
    // block on it again.
    changed_.notify_all();
}

std::vector<Answer> AnswerLog::answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

void AnswerLog::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
}

bool AnswerLog::wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex so that `add` can get in. The condition is checked before the
    // first wait and after each wake-up: with two answers and a count of three it blocks until the
    // third arrives or 30 seconds pass, while a count already reached returns true at once.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_.size() >= count; });
}

void ManualExecutor::run(std::size_t index) {
    // Moved out and erased before it runs, because a task may submit another and so reallocate
    // `tasks`. Running index 1 of A, B, C runs B and leaves A and C at 0 and 1. An index out of
    // range throws, and a task that throws is already gone from the queue.
    Task task = std::move(tasks.at(index));
    tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(index));
    task();
}

// Takes the oldest task first and rechecks the queue each round, so tasks submitted by running
// tasks are run too. A task that keeps resubmitting itself would never let this return.
void ManualExecutor::run_all() {
    while (!tasks.empty()) run(0);
}

}  // namespace tembrivol::commands::test
