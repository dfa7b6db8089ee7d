/*
 * Turns the page's open and save calls into a request for the dialog host and passes the user's
 * choice back. Arguments are checked before the host is asked, so a bad call fails without showing
 * a dialog. The answer arrives later through a callback, which records the chosen path in the file
 * scope before it replies.
 */
#include "services/dialog_service.hpp"

#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "dialog";

// Keeps two cases apart: no "filters" gives an empty list, while a value of the wrong shape gives
// nullopt and fails the call. One bad entry rejects the whole list, and so does an explicit null.
std::optional<std::vector<FileFilter>> filters_argument(const nlohmann::json& args) {
    std::vector<FileFilter> filters;
    if (!args.is_object() || !args.contains("filters")) return filters;
    const auto& list = args["filters"];
    if (!list.is_array()) return std::nullopt;
    for (const auto& entry : list) {
        const auto name = text_argument(entry, "name");
        const auto extensions = text_list_argument(entry, "extensions");
        if (!name || !extensions) return std::nullopt;
        filters.push_back({*name, *extensions});
    }
    return filters;
}

class DialogService final : public shell::PluginService {
public:
    // Host and scope are kept by reference and must outlive the service.
    DialogService(DialogHost& host, FileScope& scope) : host_(host), scope_(scope) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        FileDialogRequest request;
        if (call.operation == "open") {
            request.kind = bool_argument(call.arguments, "directory").value_or(false)
                               ? FileDialogRequest::Kind::OpenFolder
                               : FileDialogRequest::Kind::OpenFile;
        } else if (call.operation == "save") {
            request.kind = FileDialogRequest::Kind::Save;
        } else {
            return responder->fail(unknown_operation_text(kName, call.operation));
        }
        auto filters = filters_argument(call.arguments);
        if (!filters) return responder->fail(bad_argument_text(kName, "filters", "a list of {name, extensions}"));
        request.filters = std::move(*filters);
        request.title = text_argument(call.arguments, "title").value_or("");
        request.default_path = text_argument(call.arguments, "defaultPath").value_or("");
        request.window_label = call.window_label;
        // std::function needs a copyable callable, which a lambda holding a unique_ptr is not,
        // hence the shared pointer. From here on, responder is empty.
        std::shared_ptr<commands::Responder> shared(std::move(responder));
        host_.ask(request, [this, shared](std::optional<std::string> chosen) {
            // Cancelling is a success with null and leaves the scope unchanged.
            if (!chosen) return shared->succeed(nullptr);
            // Comes before the reply, so that the page can use the path as soon as it receives it.
            scope_.add_picked(*chosen);
            shared->succeed(*chosen);
        });
    }

private:
    DialogHost& host_;
    FileScope& scope_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_dialog_service(DialogHost& host, FileScope& scope) {
    return std::make_shared<DialogService>(host, scope);
}

}  // namespace tembrivol::services
