#pragma once
// The order every repository command follows: open the repository (a failure is answered and
// nothing is logged), install the logging set-up on this worker thread, log the start, run the
// operation, log its failure, refresh the project's modification flag after a change to history,
// then drop the logging set-up before the answer goes back.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/vcs/projects/modified_flag.hpp"
#include "karvo/error.hpp"
#include "karvo/open.hpp"
#include "karvo/repository.hpp"

namespace tembrivol::commands {

// Where the repository commands' records go.
inline constexpr std::string_view kVcsLogTarget = "tembrivol::commands::vcs";

// What one command records and refreshes around its operation.
struct RepositoryCommandSteps {
    std::string_view name{};               // the span its records are written in
    bool logs = true;                      // installs the logging set-up for the command's run
    std::string_view start_record{};       // INFO record before the operation, then the folder text
    std::string_view error_record{};       // ERROR record on failure, then the error's diagnostic form
    bool refreshes_modified_flag = false;  // after a success
};

// The default observer: most commands log nothing about their outcome.
struct IgnoreOutcome {
    template <class Outcome>
    void operator()(const Outcome&) const {}
};

// Runs `operation(repository)` in the common order and returns its result, or the opening's
// failure. `observe(result)` runs after the error record, still inside the logging set-up.
template <class Operation, class Observe = IgnoreOutcome>
auto run_repository_command(const RepositoryCommandSteps& steps, const std::string& directory, Operation&& operation,
                            Observe&& observe = {}) -> std::invoke_result_t<Operation, const karvo::Repository&> {
    auto repository = karvo::open_repository(directory, false);
    if (!repository) return karvo::pass_error(repository);

    std::optional<karvo::log::LoggingGuard> logging;
    if (steps.logs) logging.emplace(karvo::log::init_logging());
    // Declared after the set-up, so it closes before the set-up is dropped.
    KARVO_SPAN(span, kVcsLogTarget, steps.name, {{"directory", karvo::text::quoted(directory)}});
    if (!steps.start_record.empty()) KARVO_INFO(kVcsLogTarget, "{}{}", steps.start_record, directory);

    auto result = std::forward<Operation>(operation)(std::as_const(*repository));

    if (!result && !steps.error_record.empty()) {
        KARVO_ERROR(kVcsLogTarget, "{}{}", steps.error_record, result.error().diagnostic());
    }
    std::forward<Observe>(observe)(std::as_const(result));
    if (result && steps.refreshes_modified_flag) update_last_modified_timestamp(directory);
    return result;
}

}  // namespace tembrivol::commands
