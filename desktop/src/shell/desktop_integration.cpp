/*
 * Supplies a desktop integration that does nothing and reports success, so that start-up can call
 * it without a special case.
 */
#include "shell/desktop_integration.hpp"

namespace tembrivol::shell {
namespace {

class InactiveDesktopIntegration final : public DesktopIntegration {
public:
    commands::TextResult<void> add_context_menu() override { return {}; }
    void start_foreground_folder_watcher() override {}
};

}  // namespace

std::unique_ptr<DesktopIntegration> make_inactive_desktop_integration() {
    return std::make_unique<InactiveDesktopIntegration>();
}

}  // namespace tembrivol::shell
