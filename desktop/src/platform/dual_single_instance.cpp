/*
 * Combines two ways of finding a running instance: a hand-over through either ends the claim, and
 * otherwise holding one of them is enough to be primary.
 */
#include "platform/dual_single_instance.hpp"

namespace tembrivol::platform {

commands::TextResult<InstanceRole> DualSingleInstance::claim(const Launch& self, LaunchCallback on_later_launch) {
    // Passes a copy of the callback, because the bus claim needs it too.
    const auto by_socket = socket_->claim(self, on_later_launch);
    if (by_socket && *by_socket == InstanceRole::HandedOver) return InstanceRole::HandedOver;
    if (!bus_) return by_socket;
    const auto by_bus = bus_->claim(self, std::move(on_later_launch));
    if (by_bus && *by_bus == InstanceRole::HandedOver) return InstanceRole::HandedOver;
    if (by_socket || by_bus) return InstanceRole::Primary;
    return commands::fail_text(by_socket.error() + "; " + by_bus.error());
}

}  // namespace tembrivol::platform
