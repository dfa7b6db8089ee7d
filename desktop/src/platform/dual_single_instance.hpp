#pragma once
// One running instance per user whatever the bus situation: a launch claims the socket first and
// the session bus after it, and the primary holds both. So a launch with a session bus and one
// without (or with another bus) find the same primary, wherever the first of them started.

#include <memory>

#include "platform/single_instance.hpp"

namespace tembrivol::platform {

class DualSingleInstance final : public SingleInstance {
public:
    // `bus` is null where no session bus answers.
    DualSingleInstance(std::unique_ptr<SingleInstance> socket, std::unique_ptr<SingleInstance> bus)
        : socket_(std::move(socket)), bus_(std::move(bus)) {}

    // Hands over through the socket when a primary holds it, else through the bus when a primary
    // holds that (one that could not reach the socket folder). Primary when either way is held by
    // this process; an error only when neither could be claimed.
    commands::TextResult<InstanceRole> claim(const Launch& self, LaunchCallback on_later_launch) override;

private:
    std::unique_ptr<SingleInstance> socket_;
    std::unique_ptr<SingleInstance> bus_;
};

}  // namespace tembrivol::platform
