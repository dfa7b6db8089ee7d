// Stand-ins until the command layer's own bodies and folder functions are in the tree: every
// command answers that it is not available yet; the data folder and the stored log level follow
// the command layer's rules so that the application starts as it will.

#include <cstdint>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command_layer.hpp"
#include "commands/app_identity.hpp"
#include "karvo/env.hpp"
#include "karvo/logging.hpp"

namespace tembrivol {
namespace {

using commands::CommandAnswer;

// The text goes into the error side of the answer, so not_yet("commit") fails with "command commit
// is not available yet".
CommandAnswer not_yet(std::string_view command) {
    return std::unexpected(fmt::format("command {} is not available yet", command));
}

// The parameters are unnamed because no method looks at its input: nothing is opened, read or
// changed, and calls in any order give the same answers. Each method passes its own name as a
// string literal, so a renamed method needs its text changed by hand.
class PendingBodies final : public commands::CommandBodies {
public:
    CommandAnswer initialize_repository(const std::string&, const std::optional<std::string>&) override {
        return not_yet("initialize_repository");
    }
    CommandAnswer open_repository(const std::string&) override { return not_yet("open_repository"); }
    CommandAnswer need_commit(const std::string&) override { return not_yet("need_commit"); }
    CommandAnswer commit(const std::string&, const std::string&, const std::string&) override {
        return not_yet("commit");
    }
    CommandAnswer delete_commit(const std::string&, const std::string&) override { return not_yet("delete_commit"); }
    CommandAnswer edit_commit(const std::string&, const std::string&, const std::string&) override {
        return not_yet("edit_commit");
    }
    CommandAnswer switch_commit(const std::string&, const std::string&) override { return not_yet("switch_commit"); }
    CommandAnswer diff_commits(const std::string&, const std::string&, const std::string&) override {
        return not_yet("diff_commits");
    }
    CommandAnswer get_commits(const std::string&) override { return not_yet("get_commits"); }
    CommandAnswer get_active_commit(const std::string&) override { return not_yet("get_active_commit"); }
    CommandAnswer get_lock_status(const std::string&) override { return not_yet("get_lock_status"); }
    CommandAnswer get_commit_mark(const std::string&, const std::string&) override {
        return not_yet("get_commit_mark");
    }
    CommandAnswer set_commit_mark(const std::string&, const std::string&, const std::string&) override {
        return not_yet("set_commit_mark");
    }
    CommandAnswer unset_commit_mark(const std::string&, const std::string&) override {
        return not_yet("unset_commit_mark");
    }
    CommandAnswer cleanup_lock_files(const std::string&) override { return not_yet("cleanup_lock_files"); }
    CommandAnswer update_ignore(const std::vector<std::string>&, const std::vector<std::string>&) override {
        return not_yet("update_ignore");
    }
    CommandAnswer get_projects() override { return not_yet("get_projects"); }
    CommandAnswer get_project(const std::string&) override { return not_yet("get_project"); }
    CommandAnswer get_project_covers_folder() override { return not_yet("get_project_covers_folder"); }
    CommandAnswer delete_project(const std::string&) override { return not_yet("delete_project"); }
    CommandAnswer rename_project(const std::string&, const std::string&) override { return not_yet("rename_project"); }
    CommandAnswer get_log_level() override { return not_yet("get_log_level"); }
    CommandAnswer set_log_level(const std::string&) override { return not_yet("set_log_level"); }
    CommandAnswer set_log_dir(const std::string&) override { return not_yet("set_log_dir"); }
    CommandAnswer example_command(const std::string&) override { return not_yet("example_command"); }
    CommandAnswer open(const std::string&) override { return not_yet("open"); }
    CommandAnswer get_log_dir() override { return not_yet("get_log_dir"); }
    CommandAnswer cleanup_log_files(std::uint64_t) override { return not_yet("cleanup_log_files"); }
    CommandAnswer copy_dir(const std::string&, const std::string&) override { return not_yet("copy_dir"); }
};

// Keeps no state: the data folder is worked out from the environment at each call, so a later
// change of the variables shows up in the next answer. ensure_app_dirs works on the path it is
// given and does not resolve one, while read_log_level resolves the folder itself.
class XdgAppFolders final : public shell::AppFolders {
public:
    // "$XDG_DATA_HOME/<identifier>" when that is an absolute path, else
    // "<home>/.local/share/<identifier>".
    shell::ShellResult<std::filesystem::path> resolve_app_data_dir() override {
        // An unset, empty or relative value falls through to the home folder. "/srv/data" gives
        // "/srv/data/<identifier>", whereas "data" is ignored, since it would depend on the
        // working folder.
        if (auto xdg = karvo::env::get("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) {
            return std::filesystem::path(*xdg) / kIdentifier;
        }
        if (auto home = karvo::env::home_dir()) return std::filesystem::path(*home) / ".local/share" / kIdentifier;
        return shell::shell_error("App data directory not found");
    }

    shell::ShellResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir) override {
        // create_directories also makes the missing parents, the data folder itself included, and
        // takes an existing folder as success. The call can therefore be repeated at every start.
        for (const char* folder : {"logs", "projects", "projects_covers"}) {
            std::error_code ec;
            std::filesystem::create_directories(app_data_dir / folder, ec);
            // The first failure ends the loop, and folders made before it stay. A refused
            // permission reads "Permission denied (os error 13)".
            if (ec) return shell::shell_error(fmt::format("{} (os error {})", ec.message(), ec.value()));
        }
        return {};
    }

    // An unresolved data folder is the one case that answers an error. A missing file, broken JSON
    // or an unsuitable value all end in the default at the bottom, so a damaged store does not
    // block the start.
    shell::ShellResult<std::string> read_log_level() override {
        auto folder = resolve_app_data_dir();
        if (!folder) return shell::shell_error(folder.error());
        std::ifstream file(*folder / ".log.dat");
        // The last argument turns exceptions off, so a file that is missing, empty or malformed
        // gives a discarded value instead of throwing. Such a value is not an object and skips the
        // lookup below.
        const auto store = nlohmann::json::parse(file, nullptr, false);
        if (store.is_object()) {
            const auto level = store.find(karvo::log::kFilterVariable);
            // The type is tested before get, which would throw on another one: a stored number
            // such as 3 is passed over and the default is used. The string itself is returned
            // unchecked, so the caller may receive a word that is no log level.
            if (level != store.end() && level->is_string()) return level->get<std::string>();
        }
        return std::string("error");
    }
};

}  // namespace

// Both factories answer through the interface types, so callers depend on nothing in the unnamed
// namespace above. Every call makes a new object that the caller owns.
std::unique_ptr<commands::CommandBodies> make_command_bodies() { return std::make_unique<PendingBodies>(); }

std::unique_ptr<shell::AppFolders> make_app_folders() { return std::make_unique<XdgAppFolders>(); }

}  // namespace tembrivol
