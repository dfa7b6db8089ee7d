/*
 * Holds the table that maps a command's name to the place where it runs and a function that
 * carries it out. find_command picks an entry by name. The entry's function receives a
 * CommandContext, decodes the arguments it needs through with_arguments and passes the values to a
 * method of the bodies or of the shell. Decoding finishes before that method is called, so a call
 * with a bad argument never reaches it. The table is constant and keeps no state between calls.
 */
#include "commands/command_table.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "commands/argument_decoder.hpp"
#include "karvo/error.hpp"

namespace tembrivol::commands {
namespace {

// Decodes `args` in order, stopping at the first failure, and calls `work` with the values.
template <class Work, class... Args>
CommandAnswer with_arguments(const CommandContext& c, Work&& work, const Args&... args) {
    // The reader keeps a reference to the context's arguments and a view of the command name, so
    // it must not outlive the context; here it lives only for this call.
    const CallArguments reader(c.arguments, c.name);
    // One slot per argument, empty until its decoding succeeds. The type comes from the
    // descriptor's value_type, so an OptionalTextArg has an optional inside an optional: the outer
    // one says "decoded", the inner one "given".
    std::tuple<std::optional<typename Args::value_type>...> values;
    std::string failure;
    const auto decode_into = [&](auto& slot, const auto& arg) {
        auto decoded = reader.decode(arg);
        if (!decoded) {
            failure = std::move(decoded.error());
            return false;
        }
        // emplace fills the outer optional, so an optional argument that was left out still counts
        // as decoded.
        slot.emplace(std::move(*decoded));
        return true;
    };
    const bool all_decoded = [&]<std::size_t... I>(std::index_sequence<I...>) {
        // The fold over && runs left to right and stops at the first false. If switch_to_mini_mode
        // gets no "expanded" and a number as "projectId", only the missing "expanded" is reported.
        // The order of the descriptors therefore decides which failure the page sees.
        return (decode_into(std::get<I>(values), args) && ...);
    }
    (std::index_sequence_for<Args...>{});
    if (!all_decoded) return std::unexpected(std::move(failure));
    // Every slot is filled at this point, so dereferencing is valid. The work receives references
    // into the tuple, which stay valid only until it returns; anything kept longer has to be
    // copied.
    return std::apply([&](auto&... value) { return std::invoke(work, *value...); }, values);
}

// A command of the bodies: the method with the decoded arguments.
template <class Method, class... Args>
CommandAnswer body(const CommandContext& c, Method method, const Args&... args) {
    // Invoking the member pointer on the bodies dispatches virtually, so the table depends only on
    // the CommandBodies interface. The decoded values are handed over in descriptor order.
    return with_arguments(
        c, [&](const auto&... value) { return std::invoke(method, c.bodies, value...); }, args...);
}

// Turns a shell outcome without a value into a command answer: success becomes JSON null, and a
// failure keeps its text.
CommandAnswer null_or_failure(const std::expected<void, std::string>& outcome) {
    if (!outcome) return std::unexpected(outcome.error());
    return nlohmann::json(nullptr);
}

using B = CommandBodies;
using enum RunsOn;
using enum TextExpectation;

// In the order of the interface's command list; the names are distinct, so order does not matter
// for matching.
constexpr CommandEntry kCommands[] = {
    {"initialize_repository", WorkerTask,
     [](const CommandContext& c) {
         // This folder argument says "a string" in its type failure, unlike the "directory" of the
         // other commands, which says "a borrowed string".
         return body(c, &B::initialize_repository, FolderArg{"directory", String}, OptionalTextArg{"name", String});
     }},
    {"open_repository", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::open_repository, FolderArg{"directory"}); }},
    {"need_commit", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::need_commit, FolderArg{"directory"}); }},
    {"commit", WorkerTask,
     [](const CommandContext& c) {
         // Descriptor order must match the method's parameter order. Folder and text arguments all
         // decode to std::string, so two swapped descriptors would still compile and pass the
         // wrong values.
         return body(c, &B::commit, FolderArg{"directory"}, TextArg{"message"}, TextArg{"author"});
     }},
    {"delete_commit", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::delete_commit, FolderArg{"directory"}, TextArg{"commitHash"}); }},
    {"edit_commit", WorkerTask,
     [](const CommandContext& c) {
         return body(c, &B::edit_commit, FolderArg{"directory"}, TextArg{"commitHash"}, TextArg{"newMessage"});
     }},
    {"switch_commit", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::switch_commit, FolderArg{"directory"}, TextArg{"commitHash"}); }},
    {"diff_commits", WorkerTask,
     [](const CommandContext& c) {
         // Source precedes target, as in the method; the keys are in camel case because they are
         // matched exactly against the names in the call.
         return body(c, &B::diff_commits, FolderArg{"directory"}, TextArg{"sourceCommit"}, TextArg{"targetCommit"});
     }},
    {"get_commits", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::get_commits, FolderArg{"directory"}); }},
    {"get_active_commit", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::get_active_commit, FolderArg{"directory"}); }},
    {"get_lock_status", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::get_lock_status, FolderArg{"directory"}); }},
    {"get_commit_mark", WorkerTask,
     [](const CommandContext& c) {
         return body(c, &B::get_commit_mark, FolderArg{"directory"}, TextArg{"commitHash"});
     }},
    {"set_commit_mark", WorkerTask,
     [](const CommandContext& c) {
         return body(c, &B::set_commit_mark, FolderArg{"directory"}, TextArg{"commitHash"}, TextArg{"mark"});
     }},
    {"unset_commit_mark", WorkerTask,
     [](const CommandContext& c) {
         return body(c, &B::unset_commit_mark, FolderArg{"directory"}, TextArg{"commitHash"});
     }},
    {"cleanup_lock_files", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::cleanup_lock_files, FolderArg{"directory"}); }},
    {"update_ignore", WorkerTask,
     [](const CommandContext& c) {
         // Both lists are decoded before the body runs, so one relative folder among many refuses
         // the whole call and no ignore rules are written.
         return body(c, &B::update_ignore, FolderListArg{"directories"}, TextListArg{"fileTypes"});
     }},
    {"get_projects", WorkerTask, [](const CommandContext& c) { return c.bodies.get_projects(); }},
    {"get_project", WorkerTask, [](const CommandContext& c) { return body(c, &B::get_project, TextArg{"id"}); }},
    {"get_project_covers_folder", WorkerTask,
     [](const CommandContext& c) { return c.bodies.get_project_covers_folder(); }},
    {"delete_project", WorkerTask, [](const CommandContext& c) { return body(c, &B::delete_project, TextArg{"id"}); }},
    {"rename_project", WorkerTask,
     [](const CommandContext& c) { return body(c, &B::rename_project, TextArg{"id"}, TextArg{"name"}); }},
    {"get_log_level", WorkerTask, [](const CommandContext& c) { return c.bodies.get_log_level(); }},
    {"set_log_level", WorkerTask, [](const CommandContext& c) { return body(c, &B::set_log_level, TextArg{"level"}); }},
    {"set_log_dir", WorkerTask, [](const CommandContext& c) { return body(c, &B::set_log_dir, TextArg{"dir"}); }},
    {"open_devtool", WorkerTask,
     [](const CommandContext& c) -> CommandAnswer {
         // Takes no arguments from the page; the window is the calling one, named by the context's
         // label.
         c.shell.open_devtools(c.window_label);
         return nlohmann::json(nullptr);
     }},
    {"example_command", WorkerTask, [](const CommandContext& c) { return c.bodies.example_command(c.window_label); }},
    {"switch_to_main_mode", WorkerTask,
     [](const CommandContext& c) {
         return with_arguments(
             c,
             [&](const std::optional<std::string>& project_id, const std::optional<std::string>& setup_args) {
                 // A missing or null argument arrives here as an empty optional, whereas an empty
                 // string arrives as a present value.
                 return null_or_failure(c.shell.open_main_mode(project_id, setup_args));
             },
             OptionalTextArg{"projectId"}, OptionalTextArg{"setupArgs", String});
     }},
    {"switch_to_mini_mode", WorkerTask,
     [](const CommandContext& c) {
         return with_arguments(
             c,
             [&](bool expanded, const std::optional<std::string>& project_id) {
                 // Unlike the project id, "expanded" is required: leaving it out or sending null
                 // fails before the shell is called.
                 return null_or_failure(c.shell.open_mini_mode(expanded, project_id));
             },
             FlagArg{"expanded"}, OptionalTextArg{"projectId"});
     }},
    {"get_active_folder", WorkerTask,
     [](const CommandContext& c) -> CommandAnswer {
         auto folder = c.shell.read_active_folder();
         if (!folder) return karvo::pass_error(folder);
         // The folder's value is moved into the JSON answer, since the local result is not used
         // afterwards.
         return nlohmann::json(std::move(*folder));
     }},
    {"open", CallingThread, [](const CommandContext& c) { return body(c, &B::open, TextArg{"path"}); }},
    {"get_log_dir", CallingThread, [](const CommandContext& c) { return c.bodies.get_log_dir(); }},
    {"cleanup_log_files", CallingThread,
     [](const CommandContext& c) { return body(c, &B::cleanup_log_files, CountArg{"days"}); }},
    {"copy_dir", CallingThread,
     [](const CommandContext& c) { return body(c, &B::copy_dir, FolderArg{"sourcePath"}, FolderArg{"targetPath"}); }},
    {"quit_app", EndsProcess,
     [](const CommandContext& c) -> CommandAnswer {
         // The return below matters only if end_process comes back; the lambda's declared answer
         // type needs a value either way.
         c.shell.end_process(0);
         return nlohmann::json(nullptr);
     }},
};

}  // namespace

const CommandEntry* find_command(std::string_view name) {
    // A linear search comparing whole names, case included. The pointer refers to an entry of the
    // constant table, so it stays valid for the life of the program; an unknown name gives null,
    // which the caller must check.
    const auto it = std::ranges::find(kCommands, name, &CommandEntry::name);
    return it == std::end(kCommands) ? nullptr : &*it;
}

// The span views the same constant table that find_command searches, so callers own nothing and
// may keep it.
std::span<const CommandEntry> all_commands() { return kCommands; }

}  // namespace tembrivol::commands
