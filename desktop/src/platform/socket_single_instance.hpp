#pragma once
// Single instance over a Unix socket in a folder of this user's own (mode 0700, owner and mode
// checked before use): in the user's runtime folder, else in the user's cache folder, never in the
// shared temporary folder, where another user could take the name first. The running instance holds a lock file
// beside it for its whole life; a later launch that cannot take the lock connects and sends
// [argv, cwd] as one JSON list. Only connections from the same user are read.

#include <gio/gio.h>

#include <filesystem>

#include "platform/single_instance.hpp"

namespace tembrivol::platform {

class SocketSingleInstance final : public SingleInstance {
public:
    // `folder` overrides where the socket lives (tests); by default it is chosen as above.
    explicit SocketSingleInstance(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
    ~SocketSingleInstance() override;
    SocketSingleInstance(const SocketSingleInstance&) = delete;
    SocketSingleInstance& operator=(const SocketSingleInstance&) = delete;

    commands::TextResult<InstanceRole> claim(const Launch& self, LaunchCallback on_later_launch) override;

    // The folder used when none is given: "$XDG_RUNTIME_DIR/<identifier>"; without that variable
    // "/run/user/<uid>/<identifier>" when that runtime folder is this user's own (mode 0700), so
    // that a launch that lost the variable finds the same socket; else "<home>/.cache/<identifier>".
    // `runtime_root` stands for "/run/user" (tests).
    static std::filesystem::path default_folder(const std::filesystem::path& runtime_root = "/run/user");

private:
    commands::TextResult<void> listen(const std::filesystem::path& socket_path);
    static gboolean on_connection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer self);

    std::filesystem::path folder_;
    int lock_fd_ = -1;
    GSocketService* service_ = nullptr;
    LaunchCallback on_later_launch_;
};

}  // namespace tembrivol::platform
