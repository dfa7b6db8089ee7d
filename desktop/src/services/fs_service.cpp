/*
 * Answers the page's file operations by turning the path in a call into a resolved one that the
 * file scope allows, then reading, writing, removing or renaming there. run() checks the arguments
 * and picks the operation; located() settles the path for those that take one, while rename()
 * resolves its two paths itself. Contents cross to the page as base64 text, since JSON strings
 * cannot carry arbitrary bytes. The scope is shared state: a rename may add to it.
 */
#include "services/fs_service.hpp"

#include <glib.h>

#include <fstream>
#include <sstream>

#include "base/text.hpp"
#include "commands/failure_text.hpp"
#include "karvo/atomic_file.hpp"
#include "services/immediate_service.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kName = "fs";

class FsService final : public ImmediateService {
public:
    explicit FsService(FileScope& scope) : ImmediateService(kName), scope_(scope) {}

private:
    commands::TextResult<nlohmann::json> run(const shell::PluginCall& call) override {
        const auto& args = call.arguments;
        // Handled before the rest because it carries "from" and "to" and has no "path" to check.
        if (call.operation == "rename") return rename(args);
        const auto path = text_argument(args, "path");
        if (!path) return commands::fail_text("the argument \"path\" must be a text");
        const auto resolved = located(*path, text_argument(args, "baseDir"));
        if (!resolved) return commands::fail_text(resolved.error());
        if (call.operation == "exists") {
            // With the error code passed in, a failing check answers false and does not throw.
            std::error_code ec;
            return fs::exists(*resolved, ec);
        }
        if (call.operation == "read_file") return read(*resolved);
        if (call.operation == "remove") return remove(*resolved);
        if (call.operation == "write_file") {
            const auto data = text_argument(args, "data");
            if (!data) return commands::fail_text("the argument \"data\" must be base64 text");
            return write(*resolved, *data);
        }
        return commands::fail_text("unknown operation " + call.operation);
    }

    // Without a base, the scope itself refuses a relative path. With one, the joined path is still
    // resolved, so "../x" is judged by where it ends up.
    commands::TextResult<fs::path> located(const std::string& path, const std::optional<std::string>& base) {
        if (!base) return scope_.resolve(path);
        fs::path root;
        if (*base == "resource")
            root = scope_.resource_dir();
        else if (*base == "appData")
            root = scope_.app_data_dir();
        else
            return commands::fail_text("unknown baseDir " + karvo::text::quoted(*base));
        // Joining an absolute path discards the root: root / "/etc/hosts" is "/etc/hosts".
        // Refusing it keeps the path relative to the chosen folder.
        if (fs::path(path).is_absolute()) return commands::fail_text("path not allowed: " + karvo::text::quoted(path));
        return scope_.resolve(root / path);
    }

    static commands::TextResult<nlohmann::json> read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) return commands::fail_text("cannot read " + karvo::text::quoted(path.string()));
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const std::string contents = bytes.str();
        g_autofree gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(contents.data()), contents.size());
        return std::string(encoded);
    }

    static commands::TextResult<nlohmann::json> write(const fs::path& path, const std::string& data) {
        gsize size = 0;
        g_autofree guchar* decoded = g_base64_decode(data.c_str(), &size);
        // The size is passed along because the decoded bytes may hold zeros, at which a plain C
        // string would end.
        const std::string contents(reinterpret_cast<const char*>(decoded), size);
        const auto written = karvo::write_file_atomically(path, contents, path.parent_path());
        if (!written) return commands::fail_text(written.error().diagnostic());
        return nullptr;
    }

    // Only the program's own files go: never a folder, nothing the user picked or a resource.
    commands::TextResult<nlohmann::json> remove(const fs::path& path) {
        // is_within() compares resolved paths. `path` came resolved from located(), so the folder
        // must be resolved too, or a link in its own path would break the comparison.
        if (!is_within(path, resolve_links(scope_.app_data_dir()))) {
            return commands::fail_text("path not allowed: " + karvo::text::quoted(path.string()));
        }
        std::error_code ec;
        // symlink_status() looks at the entry itself, not at what a link leads to. A missing file
        // is the answer false, not a failure.
        const auto type = fs::symlink_status(path, ec).type();
        if (type == fs::file_type::not_found) return false;
        if (type != fs::file_type::regular)
            return commands::fail_text("not a file: " + karvo::text::quoted(path.string()));
        if (!fs::remove(path, ec) && ec) return commands::fail_text(commands::os_error_text(ec));
        return true;
    }

    commands::TextResult<nlohmann::json> rename(const nlohmann::json& args) {
        const auto from = text_argument(args, "from");
        const auto to = text_argument(args, "to");
        if (!from || !to) return commands::fail_text("the arguments \"from\" and \"to\" must be texts");
        const auto source = scope_.resolve(*from);
        if (!source) return commands::fail_text(source.error());
        auto target = scope_.resolve(*to);
        // The scope refuses a new name beside a picked folder when the parent is not allowed. With
        // only "/w/book" picked, "/w/novel" is accepted here because both have the parent "/w";
        // "/v/novel" keeps the scope's error.
        if (!target) {
            // A picked folder keeps its place: only its name changes.
            const fs::path wanted = resolve_links(*to);
            if (!scope_.is_picked(*source) || wanted.parent_path() != source->parent_path()) {
                return commands::fail_text(target.error());
            }
            target = wanted;
        }
        std::error_code ec;
        // A plain rename would replace an existing file, so anything but a clear "not found" stops
        // here, a failed status check included.
        if (fs::symlink_status(*target, ec).type() != fs::file_type::not_found) {
            return commands::fail_text("already exists: " + karvo::text::quoted(target->string()));
        }
        fs::rename(*source, *target, ec);
        if (ec) return commands::fail_text(commands::os_error_text(ec));
        // The scope remembers paths, so without this later calls on the renamed folder would be
        // refused.
        if (scope_.is_picked(*source)) scope_.add_picked(*target);
        return nullptr;
    }

    // Held by reference: the scope must outlive the service.
    FileScope& scope_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_fs_service(FileScope& scope) { return std::make_shared<FsService>(scope); }

}  // namespace tembrivol::services
