#include "platform/single_instance.hpp"

#include "platform/bus_single_instance.hpp"
#include "platform/socket_single_instance.hpp"

namespace tembrivol::platform {

std::unique_ptr<SingleInstance> make_single_instance() {
    if (BusSingleInstance::bus_available()) return std::make_unique<BusSingleInstance>();
    return std::make_unique<SocketSingleInstance>();
}

}  // namespace tembrivol::platform
