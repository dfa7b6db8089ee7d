#pragma once
// Single instance over the session bus: the application's identifier is a bus name, and a later
// launch sends its command line to the instance that owns it.

#include <gio/gio.h>

#include "platform/single_instance.hpp"

namespace tembrivol::platform {

class BusSingleInstance final : public SingleInstance {
public:
    BusSingleInstance() = default;
    ~BusSingleInstance() override;
    BusSingleInstance(const BusSingleInstance&) = delete;
    BusSingleInstance& operator=(const BusSingleInstance&) = delete;

    commands::TextResult<InstanceRole> claim(const Launch& self, LaunchCallback on_later_launch) override;

    // Whether a session bus answers now.
    static bool bus_available();

private:
    GApplication* application_ = nullptr;
    LaunchCallback on_later_launch_;
};

}  // namespace tembrivol::platform
