#pragma once
// One running instance per user: a later launch hands its argument list and working folder to
// the running one and ends.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::platform {

struct Launch {
    // The whole argument list, program path first.
    std::vector<std::string> argv;
    std::string cwd;
};

enum class InstanceRole {
    // This process is the running instance; later launches reach its callback.
    Primary,
    // Another instance runs and has received this launch.
    HandedOver,
};

using LaunchCallback = std::function<void(Launch later)>;

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Decides which role this process has. As the primary, `on_later_launch` runs for each later
    // launch, for as long as this object lives, on whichever thread received it.
    virtual commands::TextResult<InstanceRole> claim(const Launch& self, LaunchCallback on_later_launch) = 0;
};

// Over a Unix socket of this user and, when one can be reached, the session bus as well.
std::unique_ptr<SingleInstance> make_single_instance();

}  // namespace tembrivol::platform
