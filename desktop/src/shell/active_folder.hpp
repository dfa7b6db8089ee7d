#pragma once
// The folder that the foreground-folder watcher chose last: written by the watcher only, read by
// the command "get_active_folder" on worker threads. "" until the watcher finds one.

#include <mutex>
#include <string>

namespace tembrivol::shell {

class ActiveFolder {
public:
    std::string read() const {
        std::lock_guard lock(mutex_);
        return folder_;
    }
    void replace(std::string folder) {
        std::lock_guard lock(mutex_);
        folder_ = std::move(folder);
    }

private:
    mutable std::mutex mutex_;
    std::string folder_;
};

}  // namespace tembrivol::shell
