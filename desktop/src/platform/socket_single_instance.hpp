#pragma once
// Single instance without a session bus: a Unix socket in a folder of this user's own (mode 0700,
// in $XDG_RUNTIME_DIR, else in the temporary folder). The running instance holds a lock file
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

    shell::ShellResult<InstanceRole> claim(const Launch& self, LaunchCallback on_later_launch) override;

    // The folder used when none is given: "$XDG_RUNTIME_DIR/<identifier>", or
    // "<temporary folder>/<identifier>-<uid>".
    static std::filesystem::path default_folder();

private:
    shell::ShellResult<void> listen(const std::filesystem::path& socket_path);
    static gboolean on_connection(GThreadedSocketService*, GSocketConnection* connection,
                                  GObject*, gpointer self);

    std::filesystem::path folder_;
    int lock_fd_ = -1;
    GSocketService* service_ = nullptr;
    LaunchCallback on_later_launch_;
};

}  // namespace tembrivol::platform
