// The command layer as the executable takes it: the application's command bodies, and its data
// folder with the rules the commands follow.

#include "command_layer.hpp"

#include "commands/app_command_bodies.hpp"
#include "commands/app_dirs.hpp"
#include "commands/log_settings.hpp"

namespace tembrivol {
namespace {

class CommandLayerAppFolders final : public shell::AppFolders {
public:
    commands::TextResult<std::filesystem::path> resolve_app_data_dir() override {
        return commands::resolve_app_data_dir();
    }
    commands::TextResult<void> ensure_app_dirs(const std::filesystem::path& app_data_dir) override {
        return commands::ensure_app_dirs(app_data_dir);
    }
    commands::TextResult<std::string> read_log_level() override { return commands::read_log_level(); }
};

}  // namespace

std::unique_ptr<commands::CommandBodies> make_command_bodies() {
    return std::make_unique<commands::AppCommandBodies>();
}

std::unique_ptr<shell::AppFolders> make_app_folders() { return std::make_unique<CommandLayerAppFolders>(); }

}  // namespace tembrivol
