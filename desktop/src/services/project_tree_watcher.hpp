#pragma once
// Watching a project's folder tree and everything below it (inotify) for the page's "watch" service,
// with a debounce: after a change, `on_change` runs once the folder has been quiet for the delay.
// Folders created later are watched too. Each watcher has a thread of its own. (The file manager's
// foreground folder is followed elsewhere: file_manager/foreground_folder_watcher.hpp.)

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

class ProjectTreeWatcher {
public:
    // Runs on the watcher's thread; answers false to end the watch (its listener is gone).
    using OnChange = std::function<bool()>;

    static commands::TextResult<std::unique_ptr<ProjectTreeWatcher>> start(const std::filesystem::path& folder,
                                                                           bool recursive,
                                                                           std::chrono::milliseconds delay,
                                                                           OnChange on_change);
    // Stops and joins the thread.
    ~ProjectTreeWatcher();
    ProjectTreeWatcher(const ProjectTreeWatcher&) = delete;
    ProjectTreeWatcher& operator=(const ProjectTreeWatcher&) = delete;

    // Whether the thread has ended by itself.
    bool ended() const { return ended_; }

private:
    ProjectTreeWatcher(int inotify_fd, int stop_fd, bool recursive, std::chrono::milliseconds delay,
                       OnChange on_change);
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
