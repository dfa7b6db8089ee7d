#pragma once
// Watching a folder and everything below it (inotify), with a debounce: after a change, `on_change`
// runs once the folder has been quiet for the delay. Folders created later are watched too.
// Each watcher has a thread of its own.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "shell/shell_result.hpp"

namespace tembrivol::services {

class FolderWatcher {
public:
    // Runs on the watcher's thread; answers false to end the watch (its listener is gone).
    using OnChange = std::function<bool()>;

    static shell::ShellResult<std::unique_ptr<FolderWatcher>> start(const std::filesystem::path& folder,
                                                                    bool recursive,
                                                                    std::chrono::milliseconds delay,
                                                                    OnChange on_change);
    // Stops and joins the thread.
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Whether the thread has ended by itself.
    bool ended() const { return ended_; }

private:
    FolderWatcher(int inotify_fd, int stop_fd, bool recursive, std::chrono::milliseconds delay, OnChange on_change);
    void run();
    void add_tree(const std::filesystem::path& folder);

    int inotify_fd_;
    int stop_fd_;
    bool recursive_;
    std::chrono::milliseconds delay_;
    OnChange on_change_;
    std::atomic<bool> ended_ = false;
    std::map<int, std::filesystem::path> folders_;
    std::thread thread_;
};

}  // namespace tembrivol::services
