/*
 * Answers the page's path questions by working on the text alone, without looking at the disk, and
 * reports the folders it was given at construction. The service reads the arguments and passes
 * them to parent_folder(), last_component() and join_paths(), which are free functions usable
 * without it. "/" is the only separator, and "." and ".." are left as they stand.
 */
#include "services/path_service.hpp"

#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "path";

// The path without separators at its end, except a root made of them.
std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    // The size check keeps one character, so "//" becomes "/" and not an empty text.
    return path;
}

class PathService final : public shell::PluginService {
public:
    explicit PathService(ServiceFolders folders) : folders_(std::move(folders)) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        const auto& op = call.operation;
        // The folder operations take no arguments and so come before the "path" check, as does
        // "join", which takes a list.
        if (op == "app_data_dir") return responder->succeed(folders_.app_data_dir.string());
        if (op == "resource_dir") return responder->succeed(folders_.resource_dir.string());
        if (op == "download_dir") return responder->succeed(folders_.download_dir.string());
        if (op == "join") {
            const auto parts = text_list_argument(call.arguments, "paths");
            if (!parts) return responder->fail(bad_argument_text(kName, "paths", "a list of texts"));
            return responder->succeed(join_paths(*parts));
        }
        const auto path = text_argument(call.arguments, "path");
        if (!path) return responder->fail(bad_argument_text(kName, "path", "a text"));
        if (op == "dirname") return responder->succeed(parent_folder(*path));
        if (op == "basename") return responder->succeed(last_component(*path));
        if (op == "is_absolute") return responder->succeed(path->starts_with('/'));
        responder->fail(unknown_operation_text(kName, op));
    }

private:
    ServiceFolders folders_;
};

}  // namespace

// Separators are dropped before and after the cut, so "/a//b/" gives "/a": it becomes "/a//b", is
// cut to "/a/" and trimmed again. A lone name such as "a" has no parent and gives "".
std::string parent_folder(std::string_view path) {
    path = without_trailing_separators(path);
    if (path == "/") return "";
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    // The cut would leave an empty text here, but the parent of "/a" is the root.
    if (slash == 0) return "/";
    return std::string(without_trailing_separators(path.substr(0, slash)));
}

// A separator at the end does not count: "a/b/" gives "b". A text without any separator is
// returned whole.
std::string last_component(std::string_view path) {
    path = without_trailing_separators(path);
    if (path == "/") return "";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string join_paths(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        // The first part that is not empty is taken as it is, so a relative start stays relative.
        // {"a/", "", "b"} gives "a/b", and {"a", "/b", "c"} gives "/b/c".
        if (part.starts_with('/') || joined.empty()) {
            joined = part;
        } else {
            if (!joined.ends_with('/')) joined += '/';
            joined += part;
        }
    }
    // Still empty when there were no parts or only empty ones.
    return joined;
}

std::shared_ptr<shell::PluginService> make_path_service(ServiceFolders folders) {
    return std::make_shared<PathService>(std::move(folders));
}

}  // namespace tembrivol::services
