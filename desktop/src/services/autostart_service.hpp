#pragma once
// Start at logon through an XDG autostart entry that starts the program with "--flag1" and
// "--flag2":
//   "plugin:autostart|enable", "plugin:autostart|disable"  null
//   "plugin:autostart|is_enabled"                          true or false

#include <filesystem>
#include <memory>

#include "commands/failure_text.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kAutostartServiceName = "autostart";

class AutostartEntry {
public:
    // `entry` is the autostart file, `program` the program it starts.
    AutostartEntry(std::filesystem::path entry, std::filesystem::path program)
        : entry_(std::move(entry)), program_(std::move(program)) {}

    commands::TextResult<void> enable();
    // Removes the entry; a missing entry is success.
    commands::TextResult<void> disable();
    // Whether the entry exists and is not hidden.
    bool is_enabled() const;

    // "<config folder>/autostart/<identifier>.desktop".
    static std::filesystem::path default_location(const std::filesystem::path& config_dir);

private:
    std::filesystem::path entry_;
    std::filesystem::path program_;
};

std::shared_ptr<shell::PluginService> make_autostart_service(AutostartEntry entry);

}  // namespace tembrivol::services
