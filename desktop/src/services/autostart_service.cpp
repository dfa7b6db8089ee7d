/*
 * Switches start at logon on and off by writing or deleting one desktop entry. The service maps
 * the three operations onto an AutostartEntry, which it owns. No enabled flag is kept in memory:
 * the file is the state, so a change made by another program shows in the next query.
 */
#include "services/autostart_service.hpp"

#include <glib.h>

#include "commands/app_identity.hpp"
#include "commands/failure_text.hpp"
#include "services/desktop_entry.hpp"
#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "autostart";

class AutostartService final : public shell::PluginService {
public:
    explicit AutostartService(AutostartEntry entry) : entry_(std::move(entry)) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        // Answered first because it yields a boolean, while the other two share the null answer
        // and the error path below.
        if (call.operation == "is_enabled") return responder->succeed(entry_.is_enabled());
        commands::TextResult<void> done;
        if (call.operation == "enable")
            done = entry_.enable();
        else if (call.operation == "disable")
            done = entry_.disable();
        else
            return responder->fail(unknown_operation_text(kName, call.operation));
        // The service name goes in front, so that the page can tell where the error text came
        // from.
        if (!done) return responder->fail(std::string(kName) + ": " + done.error());
        responder->succeed(nullptr);
    }

private:
    AutostartEntry entry_;
};

}  // namespace

std::filesystem::path AutostartEntry::default_location(const std::filesystem::path& config_dir) {
    return config_dir / "autostart" / (std::string(kIdentifier) + ".desktop");
}

// Builds the entry from nothing and replaces the whole file, so a Hidden key left in an old one
// disappears and is_enabled turns true.
commands::TextResult<void> AutostartEntry::enable() {
    g_autoptr(GKeyFile) keys = g_key_file_new();
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_NAME, std::string(kProductName).c_str());
    // The flags are added after quoting; inside exec_word they would become part of the program's
    // path.
    const std::string exec = exec_word(program_.string()) + " --flag1 --flag2";
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
    g_key_file_set_boolean(keys, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(keys, group, "X-GNOME-Autostart-enabled", TRUE);
    return write_key_file(keys, entry_);
}

// remove reports a missing file through its return value, not through ec, so disabling twice
// succeeds.
commands::TextResult<void> AutostartEntry::disable() {
    std::error_code ec;
    std::filesystem::remove(entry_, ec);
    if (ec) return commands::fail_text(commands::os_error_text(ec));
    return {};
}

// A file that is missing or does not parse counts as disabled. Without a Hidden key the lookup
// gives false, so a plain entry counts as enabled.
bool AutostartEntry::is_enabled() const {
    g_autoptr(GKeyFile) keys = g_key_file_new();
    const bool loaded = g_key_file_load_from_file(keys, entry_.c_str(), G_KEY_FILE_NONE, nullptr);
    const bool hidden =
        loaded && g_key_file_get_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
    return loaded && !hidden;
}

std::shared_ptr<shell::PluginService> make_autostart_service(AutostartEntry entry) {
    return std::make_shared<AutostartService>(std::move(entry));
}

}  // namespace tembrivol::services
