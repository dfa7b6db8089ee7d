/*
 * Runs the interface's repository commands and turns each outcome into JSON or a failure text.
 * Most bodies pass a constant set of steps and a small operation to run_repository_command, which
 * opens the repository, logs and runs the operation; answer() then converts the result. Commands
 * that change history also have the project's modification flag refreshed, as their steps ask.
 * initialize_repository and update_ignore don't use that runner: the first has to create the
 * repository and register the folder, the second works through several folders and gathers their
 * failures.
 */
#include "commands/app_command_bodies.hpp"

#include "commands/app_dirs.hpp"
#include "commands/json_forms.hpp"
#include "commands/vcs/projects/project_writer.hpp"
#include "commands/vcs/repository_command.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/lock.hpp"
#include "karvo/marks.hpp"
#include "karvo/migration.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"

namespace tembrivol::commands {
namespace {

using karvo::Repository;
using karvo::Result;
using nlohmann::json;

// With logs off the runner installs no logging set-up, and with no record texts it writes no start
// or error record, so the outcome shows only in the answer.
constexpr RepositoryCommandSteps kOpenRepository{.name = "open_repository", .logs = false};
constexpr RepositoryCommandSteps kNeedCommit{.name = "need_commit", .error_record = "need_commit error: "};
// The refresh happens only after a success, so a failed commit leaves the modification flag
// untouched. The same holds for deleting and editing a commit below.
constexpr RepositoryCommandSteps kCommit{.name = "commit",
                                         .start_record = "start commit : ",
                                         .error_record = "commit error: ",
                                         .refreshes_modified_flag = true};
constexpr RepositoryCommandSteps kDeleteCommit{.name = "delete_commit",
                                               .start_record = "start delete_commit : ",
                                               .error_record = "delete_commit error: ",
                                               .refreshes_modified_flag = true};
constexpr RepositoryCommandSteps kEditCommit{.name = "edit_commit",
                                             .start_record = "start edit_commit : ",
                                             .error_record = "edit_commit error: ",
                                             .refreshes_modified_flag = true};
// Switching leaves refreshes_modified_flag at its default of false: unlike the three commands
// above, it doesn't mark the project as modified.
constexpr RepositoryCommandSteps kSwitchCommit{
    .name = "switch_commit", .start_record = "start switch_commit : ", .error_record = "switch_commit error: "};
constexpr RepositoryCommandSteps kDiffCommits{
    .name = "diff_commits", .start_record = "start diff_commits : ", .error_record = "diff_commits error: "};
constexpr RepositoryCommandSteps kGetCommits{.name = "get_commits", .error_record = "get_commits error: "};
constexpr RepositoryCommandSteps kGetActiveCommit{.name = "get_active_commit",
                                                  .error_record = "get_active_commit error: "};
// No error record is set here or in the mark commands below, so a failed operation reaches the
// caller as text but isn't written to the log by the runner.
constexpr RepositoryCommandSteps kGetLockStatus{.name = "get_lock_status"};
constexpr RepositoryCommandSteps kGetCommitMark{.name = "get_commit_mark"};
constexpr RepositoryCommandSteps kSetCommitMark{.name = "set_commit_mark"};
constexpr RepositoryCommandSteps kUnsetCommitMark{.name = "unset_commit_mark"};
constexpr RepositoryCommandSteps kCleanupLockFiles{.name = "cleanup_lock_files", .logs = false};

// The answer of an operation's result: `to_json(value)`, or the error's display text.
template <class T, class ToJson>
TextResult<json> answer(Result<T>&& result, ToJson&& to_json) {
    // The display text goes to the interface; the diagnostic form has already gone to the log, if
    // the steps gave an error record.
    if (!result) return fail_text(result.error().display());
    return std::forward<ToJson>(to_json)(std::move(*result));
}

// Overload for operations that succeed without a value: there is nothing to convert, so success is
// answered as JSON null.
TextResult<json> answer(const karvo::Status& result) {
    if (!result) return fail_text(result.error().display());
    return json(nullptr);
}

// For values that nlohmann::json can be built from directly, such as a text or a bool. The stated
// return type lets it serve as the to_json argument of answer().
const auto as_json = [](auto&& value) -> TextResult<json> { return json(std::forward<decltype(value)>(value)); };

// "Ok(\"<id>\")" or "Err(<diagnostic form>)".
std::string outcome_diagnostic(const Result<std::string>& outcome) {
    if (outcome) return "Ok(" + karvo::text::quoted(*outcome) + ")";
    return "Err(" + outcome.error().diagnostic() + ")";
}

// Looks for a carriage return as well as a line feed, so a lone "\r" counts as a line break too.
bool holds_line_break(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

CommandAnswer AppCommandBodies::initialize_repository(const std::string& directory,
                                                      const std::optional<std::string>& name) {
    // Resolved before the repository is opened, because opening with true may create one; a
    // missing application data folder therefore fails while the project folder is still untouched.
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    auto repository = karvo::open_repository(directory, true);
    if (!repository) return fail_text(repository.error().display());

    // Held until the function returns, so migration and registration both run under it. It must
    // stay declared before the span: locals are destroyed in reverse order, which closes the span
    // while logging is still installed.
    const auto logging = karvo::log::init_logging();
    KARVO_SPAN(span, kVcsLogTarget, "initialize_repository", {{"directory", karvo::text::quoted(directory)}});
    // A folder that never had the older layout has nothing to migrate; the failure says so and
    // changes nothing.
    if (auto migrated = karvo::migrate_repository(*repository); !migrated) {
        KARVO_ERROR(kVcsLogTarget, "migrate error: {}", migrated.error().diagnostic());
    }
    // Registration comes last and nothing is rolled back when it fails: a folder that is already
    // linked gets the failure text, yet its repository stays opened or created and migrated.
    auto id = add_project_origin_file(*app_dir, directory, name);
    if (!id) return fail_text(std::move(id.error()));
    return json(std::move(*id));
}

CommandAnswer AppCommandBodies::open_repository(const std::string& directory) {
    // The operation does nothing, because the runner's own opening is the whole check: its failure
    // becomes the answer, and success gives null.
    return answer(
        run_repository_command(kOpenRepository, directory, [](const Repository&) -> karvo::Status { return {}; }));
}

CommandAnswer AppCommandBodies::need_commit(const std::string& directory) {
    return answer(run_repository_command(kNeedCommit, directory, karvo::need_commit),
                  [](karvo::Changes changes) { return status_answer_json(changes.changed, changes.shown); });
}

CommandAnswer AppCommandBodies::commit(const std::string& directory, const std::string& message,
                                       const std::string& author) {
    // The second lambda is the runner's observer. It sees successes and failures alike, so a
    // failed commit leaves an ERROR record followed by this DEBUG one. Capturing by reference is
    // fine, as both lambdas run before the call returns.
    return answer(
        run_repository_command(
            kCommit, directory, [&](const Repository& repo) { return karvo::create_commit(repo, message, author); },
            [&](const Result<std::string>& outcome) {
                KARVO_DEBUG(kVcsLogTarget, "commit result: {}{}", directory, outcome_diagnostic(outcome));
            }),
        as_json);
}

CommandAnswer AppCommandBodies::delete_commit(const std::string& directory, const std::string& commit_hash) {
    return answer(run_repository_command(
        kDeleteCommit, directory, [&](const Repository& repo) { return karvo::delete_commit(repo, commit_hash); }));
}

CommandAnswer AppCommandBodies::edit_commit(const std::string& directory, const std::string& commit_hash,
                                            const std::string& new_message) {
    return answer(run_repository_command(kEditCommit, directory, [&](const Repository& repo) {
        return karvo::edit_commit(repo, commit_hash, new_message);
    }));
}

CommandAnswer AppCommandBodies::switch_commit(const std::string& directory, const std::string& commit_hash) {
    return answer(run_repository_command(
        kSwitchCommit, directory, [&](const Repository& repo) { return karvo::switch_commit(repo, commit_hash); }));
}

CommandAnswer AppCommandBodies::diff_commits(const std::string& directory, const std::string& source_commit,
                                             const std::string& target_commit) {
    // The source commit is passed first and the target second; swapping them would reverse the
    // sides of every entry in the answer.
    return answer(run_repository_command(
                      kDiffCommits, directory,
                      [&](const Repository& repo) { return karvo::diff_commits(repo, source_commit, target_commit); }),
                  [](karvo::DiffMap diffs) { return comparison_answer_json(diffs); });
}

CommandAnswer AppCommandBodies::get_commits(const std::string& directory) {
    return answer(
        run_repository_command(kGetCommits, directory, [](const Repository& repo) { return karvo::get_commits(repo); }),
        [](std::vector<karvo::Commit> commits) -> TextResult<json> { return commits_json(commits); });
}

CommandAnswer AppCommandBodies::get_active_commit(const std::string& directory) {
    return answer(run_repository_command(kGetActiveCommit, directory, karvo::get_active_commit), as_json);
}

CommandAnswer AppCommandBodies::get_lock_status(const std::string& directory) {
    // The lambda's return type wraps the value in a Result, which the runner needs in order to
    // test for an error. An unlocked repository is thus a successful answer of false, not a
    // failure.
    return answer(run_repository_command(kGetLockStatus, directory,
                                         [](const Repository& repo) -> Result<bool> { return karvo::is_locked(repo); }),
                  as_json);
}

CommandAnswer AppCommandBodies::get_commit_mark(const std::string& directory, const std::string& commit_hash) {
    // Two kinds of absence stay apart: a repository that can't be opened is a failure, while an
    // empty optional inside a successful result means the commit has no mark and is answered as
    // null.
    return answer(run_repository_command(kGetCommitMark, directory,
                                         [&](const Repository& repo) -> Result<std::optional<karvo::Mark>> {
                                             return karvo::get_commit_mark(repo, commit_hash);
                                         }),
                  [](const std::optional<karvo::Mark>& mark) -> TextResult<json> {
                      return mark ? commit_mark_json(*mark) : json(nullptr);
                  });
}

CommandAnswer AppCommandBodies::set_commit_mark(const std::string& directory, const std::string& commit_hash,
                                                const std::string& mark) {
    // The library takes the mark before the commit id, the reverse of this method's parameters.
    // Both are texts here, so mixing them up may go unnoticed by the compiler.
    return answer(run_repository_command(kSetCommitMark, directory, [&](const Repository& repo) {
        return karvo::set_commit_mark(repo, mark, commit_hash);
    }));
}

CommandAnswer AppCommandBodies::unset_commit_mark(const std::string& directory, const std::string& commit_hash) {
    return answer(run_repository_command(kUnsetCommitMark, directory, [&](const Repository& repo) {
        return karvo::unset_commit_mark(repo, commit_hash);
    }));
}

CommandAnswer AppCommandBodies::cleanup_lock_files(const std::string& directory) {
    return answer(run_repository_command(kCleanupLockFiles, directory, karvo::cleanup_lock_files));
}

CommandAnswer AppCommandBodies::update_ignore(const std::vector<std::string>& directories,
                                              const std::vector<std::string>& file_types) {
    // The rules are completed before the first repository is opened, so a refused file type leaves
    // all the folders as they were, even when valid types came before it.
    std::vector<std::string> rules;
    rules.reserve(file_types.size());
    for (const std::string& file_type : file_types) {
        if (holds_line_break(file_type)) return fail_text(kFileTypeWithLineBreak + karvo::text::quoted(file_type));
        // Trimming only decides whether the type is blank; the rule keeps the text as given. For
        // example, ".psd" and " " together yield the single rule "*.psd".
        if (karvo::text::trim(file_type).empty()) continue;
        rules.push_back("*" + file_type);
    }
    // One project that cannot take the rules must not leave the projects after it without them.
    std::string failures;
    for (const std::string& directory : directories) {
        auto repository = karvo::open_repository(directory, false);
        // An opening failure is turned into the same Status type as an update failure, so the one
        // check below handles both. An empty rule list is still passed on.
        auto updated =
            repository ? karvo::update_ignore(*repository, rules) : karvo::Status(std::unexpected(repository.error()));
        if (updated) continue;
        // The separator goes in front of later failures only, leaving no line feed at the end: if
        // the first and third of three folders fail, the text is the first error, "\n", then the
        // third.
        if (!failures.empty()) failures += '\n';
        failures += updated.error().display();
    }
    if (!failures.empty()) return fail_text(failures);
    return json(nullptr);
}

}  // namespace tembrivol::commands
