/*
 * Assembles the single-instance mechanism from a socket part, which is made in every case, and a
 * bus part, which stays null when bus_available answers false.
 */
#include "platform/single_instance.hpp"

#include "platform/bus_single_instance.hpp"
#include "platform/dual_single_instance.hpp"
#include "platform/socket_single_instance.hpp"

namespace tembrivol::platform {

std::unique_ptr<SingleInstance> make_single_instance() {
    std::unique_ptr<SingleInstance> bus;
    if (BusSingleInstance::bus_available()) bus = std::make_unique<BusSingleInstance>();
    return std::make_unique<DualSingleInstance>(std::make_unique<SocketSingleInstance>(), std::move(bus));
}

}  // namespace tembrivol::platform
