// The command layer's argument decoding: the input is one call line as the headless driver reads
// it ({"id": ..., "cmd": "name", "args": {...}}). It goes through the driver's line reader and the
// real dispatcher and command table, with bodies and shell services that record what reached them.
// Every call is answered exactly once (quit_app never); an answer is a success exactly when every
// argument the command takes has the right type (a folder text also absolute and without NUL), in which case the work
// saw exactly those values, and otherwise names the first argument that has not.

#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/folder_text.hpp"
#include "driver/call_line.hpp"
#include "fuzz_check.hpp"
#include "support/command_fakes.hpp"

using nlohmann::json;
using namespace tembrivol::commands;

namespace {

// Folder: a text that names a folder, which must also be absolute and hold no NUL.
enum class ArgKind { Text, Folder, OptionalText, Flag, TextList, FolderList, Count };

struct ExpectedArg {
    const char* key;
    ArgKind kind;
};

// What each command decodes, in order, and the work it then records: the method's name, the
// decoded values, and for some the calling window's label.
struct ExpectedCommand {
    const char* name;
    std::vector<ExpectedArg> args;
    const char* work;
    bool takes_label = false;
    bool answered = true;
};

const std::vector<ExpectedCommand>& expected_commands() {
    using enum ArgKind;
    static const std::vector<ExpectedCommand> commands = {
        {"initialize_repository", {{"directory", Folder}, {"name", OptionalText}}, "initialize_repository"},
        {"open_repository", {{"directory", Folder}}, "open_repository"},
        {"need_commit", {{"directory", Folder}}, "need_commit"},
        {"commit", {{"directory", Folder}, {"message", Text}, {"author", Text}}, "commit"},
        {"delete_commit", {{"directory", Folder}, {"commitHash", Text}}, "delete_commit"},
        {"edit_commit", {{"directory", Folder}, {"commitHash", Text}, {"newMessage", Text}}, "edit_commit"},
        {"switch_commit", {{"directory", Folder}, {"commitHash", Text}}, "switch_commit"},
        {"diff_commits", {{"directory", Folder}, {"sourceCommit", Text}, {"targetCommit", Text}}, "diff_commits"},
        {"get_commits", {{"directory", Folder}}, "get_commits"},
        {"get_active_commit", {{"directory", Folder}}, "get_active_commit"},
        {"get_lock_status", {{"directory", Folder}}, "get_lock_status"},
        {"get_commit_mark", {{"directory", Folder}, {"commitHash", Text}}, "get_commit_mark"},
        {"set_commit_mark", {{"directory", Folder}, {"commitHash", Text}, {"mark", Text}}, "set_commit_mark"},
        {"unset_commit_mark", {{"directory", Folder}, {"commitHash", Text}}, "unset_commit_mark"},
        {"cleanup_lock_files", {{"directory", Folder}}, "cleanup_lock_files"},
        {"update_ignore", {{"directories", FolderList}, {"fileTypes", TextList}}, "update_ignore"},
        {"get_projects", {}, "get_projects"},
        {"get_project", {{"id", Text}}, "get_project"},
        {"get_project_covers_folder", {}, "get_project_covers_folder"},
        {"delete_project", {{"id", Text}}, "delete_project"},
        {"rename_project", {{"id", Text}, {"name", Text}}, "rename_project"},
        {"get_log_level", {}, "get_log_level"},
        {"set_log_level", {{"level", Text}}, "set_log_level"},
        {"set_log_dir", {{"dir", Text}}, "set_log_dir"},
        {"open_devtool", {}, "open_devtools", true},
        {"example_command", {}, "example_command", true},
        {"switch_to_main_mode", {{"projectId", OptionalText}, {"setupArgs", OptionalText}}, "open_main_mode"},
        {"switch_to_mini_mode", {{"expanded", Flag}, {"projectId", OptionalText}}, "open_mini_mode"},
        {"get_active_folder", {}, "read_active_folder"},
        {"open", {{"path", Text}}, "open"},
        {"get_log_dir", {}, "get_log_dir"},
        {"cleanup_log_files", {{"days", Count}}, "cleanup_log_files"},
        {"copy_dir", {{"sourcePath", Folder}, {"targetPath", Folder}}, "copy_dir"},
        {"quit_app", {}, "end_process", false, false},
    };
    return commands;
}

const ExpectedCommand* find_expected(std::string_view name) {
    for (const auto& command : expected_commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// The decoded value of one argument as the work records it, or none when it has the wrong type.
std::optional<json> decoded(const json& arguments, const ExpectedArg& arg) {
    const json* value = nullptr;
    if (arguments.is_object()) {
        const auto it = arguments.find(arg.key);
        if (it != arguments.end()) value = &*it;
    }
    switch (arg.kind) {
        case ArgKind::Text:
            if (value && value->is_string()) return *value;
            return std::nullopt;
        case ArgKind::Folder:
            if (value && value->is_string() && is_absolute_folder_text(value->get_ref<const std::string&>()))
                return *value;
            return std::nullopt;
        case ArgKind::OptionalText:
            if (!value || value->is_null()) return json(nullptr);
            if (value->is_string()) return *value;
            return std::nullopt;
        case ArgKind::Flag:
            if (value && value->is_boolean()) return *value;
            return std::nullopt;
        case ArgKind::TextList:
        case ArgKind::FolderList:
            if (!value || !value->is_array()) return std::nullopt;
            for (const auto& element : *value) {
                if (!element.is_string()) return std::nullopt;
                if (arg.kind == ArgKind::FolderList &&
                    !is_absolute_folder_text(element.get_ref<const std::string&>())) {
                    return std::nullopt;
                }
            }
            return *value;
        case ArgKind::Count:
            if (value && value->is_number_unsigned()) return *value;
            if (value && value->is_number_integer() && value->get<std::int64_t>() >= 0) {
                return json(value->get<std::uint64_t>());
            }
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string label = "main";
    const std::string_view input = karvo::fuzz::as_text(data, size);
    auto line = tembrivol::driver::parse_call_line(input, label);
    if (!line) {
        FUZZ_CHECK(line.error().text.starts_with("invalid call: "));
        return 0;
    }
    // Read a second time rather than copied: copying a JSON value recurses, reading does not, and
    // deeply nested arguments must reach the dispatcher.
    const auto again = tembrivol::driver::parse_call_line(input, label);
    FUZZ_CHECK(again.has_value());
    const std::string& name = again->call.name;
    const json& arguments = again->call.arguments;

    test::WorkLog work;
    test::FakeBodies bodies(work);
    test::FakeShell shell(work);
    test::ManualExecutor executor;
    test::AnswerLog answers;
    CommandDispatcher dispatcher(bodies, shell, executor);
    dispatcher.dispatch_command(std::move(line->call), answers.responder());
    executor.run_all();

    const ExpectedCommand* expected = find_expected(name);
    FUZZ_CHECK((expected != nullptr) == (find_command(name) != nullptr));
    const auto given = answers.answers();
    if (expected == nullptr) {
        FUZZ_CHECK(given.size() == 1 && !given[0].ok);
        FUZZ_CHECK(given[0].value == json(command_not_found_text(name)));
        FUZZ_CHECK(work.records().empty());
        return 0;
    }
    FUZZ_CHECK(given.size() == (expected->answered ? 1u : 0u));

    json recorded = json::array({expected->work});
    for (const ExpectedArg& arg : expected->args) {
        const auto value = decoded(arguments, arg);
        if (!value) {
            const std::string prefix = std::string("invalid args `") + arg.key + "` for command `" + name + "`: ";
            FUZZ_CHECK(!given[0].ok);
            FUZZ_CHECK(given[0].value.is_string() && given[0].value.get<std::string>().starts_with(prefix));
            FUZZ_CHECK(work.records().empty());
            return 0;
        }
        recorded.push_back(*value);
    }
    if (expected->takes_label) recorded.push_back(label);
    if (expected->answered) FUZZ_CHECK(given[0].ok);
    const auto records = work.records();
    FUZZ_CHECK(records.size() == 1);
    if (!expected->answered) recorded = json::array({"end_process", 0});
    FUZZ_CHECK(records[0].call == recorded);
    return 0;
}
