/*
 * Turns inotify events below a folder into single, delayed calls of `on_change_`. start() opens
 * both descriptors, adds the watches and only then starts the thread, which stays in run() until
 * the stop descriptor is written, poll fails or the callback answers false. `folders_` maps watch
 * descriptors to paths; it is filled before the thread exists and is then changed by that thread
 * alone, so it has no lock.
 */
#include "services/project_tree_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"

namespace tembrivol::services {
namespace {

constexpr const char* kTarget = "tembrivol::services::watch";
// The last two flags are no events: they make adding a watch fail for anything but a real folder,
// even if the path was replaced after it was listed.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

}  // namespace

commands::TextResult<std::unique_ptr<ProjectTreeWatcher>> ProjectTreeWatcher::start(const std::filesystem::path& folder,
                                                                                    bool recursive,
                                                                                    std::chrono::milliseconds delay,
                                                                                    OnChange on_change) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return commands::fail_text("not a folder: " + karvo::text::quoted(folder.string()));
    }
    const int inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0) return commands::fail_text(std::string("inotify: ") + std::strerror(errno));
    const int stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_fd < 0) {
        ::close(inotify_fd);
        return commands::fail_text(std::string("eventfd: ") + std::strerror(errno));
    }
    std::unique_ptr<ProjectTreeWatcher> watcher(
        new ProjectTreeWatcher(inotify_fd, stop_fd, recursive, delay, std::move(on_change)));
    watcher->add_tree(folder);
    // add_tree() only logs its failures, so an empty map means that the root itself could not be
    // watched. Returning here destroys the watcher, which closes both descriptors.
    if (watcher->folders_.empty()) return commands::fail_text("cannot watch " + karvo::text::quoted(folder.string()));
    // The raw pointer stays valid because the destructor joins the thread. For the same reason
    // `on_change` must not destroy the watcher: a thread cannot join itself.
    watcher->thread_ = std::thread([w = watcher.get()] { w->run(); });
    return watcher;
}

ProjectTreeWatcher::ProjectTreeWatcher(int inotify_fd, int stop_fd, bool recursive, std::chrono::milliseconds delay,
                                       OnChange on_change)
    : inotify_fd_(inotify_fd),
      stop_fd_(stop_fd),
      recursive_(recursive),
      delay_(delay),
      on_change_(std::move(on_change)) {}

ProjectTreeWatcher::~ProjectTreeWatcher() {
    // run() never reads this descriptor, so it stays readable and the stop is noticed even if the
    // thread is busy now.
    const std::uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(inotify_fd_);
    ::close(stop_fd_);
}

// An explicit stack: a deep tree must not exhaust the call stack. Links are not followed.
void ProjectTreeWatcher::add_tree(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> pending{root};
    while (!pending.empty()) {
        const std::filesystem::path folder = std::move(pending.back());
        pending.pop_back();
        // The watch comes before the listing: a subfolder made in between is listed, reported or
        // both. Adding a folder twice yields the same descriptor, and its path is simply stored
        // again.
        const int wd = ::inotify_add_watch(inotify_fd_, folder.c_str(), kEvents);
        if (wd < 0) {
            KARVO_WARN(kTarget, "cannot watch {}: {}", karvo::text::quoted(folder.string()), std::strerror(errno));
            continue;
        }
        folders_[wd] = folder;
        if (!recursive_) continue;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) pending.push_back(it->path());
        }
    }
}

void ProjectTreeWatcher::run() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> due;
    alignas(inotify_event) char buffer[16 * 1024];
    while (true) {
        int timeout = -1;
        if (due) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now());
            // Time already past must become 0, since a negative timeout makes poll wait without
            // end.
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
        if (ready > 0 && fds[0].revents != 0) {
            while (true) {
                const ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
                if (n <= 0) break;
                for (ssize_t offset = 0; offset < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    // Records vary in length, and `len` counts the padding after the name: "src"
                    // takes 16 bytes behind a 16-byte header, so the next record starts 32 bytes
                    // on.
                    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->mask & IN_IGNORED) {
                        folders_.erase(event->wd);
                        continue;
                    }
                    const auto folder = folders_.find(event->wd);
                    if (recursive_ && folder != folders_.end() && event->len > 0 && (event->mask & IN_ISDIR) &&
                        (event->mask & (IN_CREATE | IN_MOVED_TO))) {
                        add_tree(folder->second / event->name);
                    }
                }
            }
            // Each batch of events restarts the delay: with 2000 ms, changes at 0 and 1500 ms give
            // one call at about 3500 ms.
            due = Clock::now() + delay_;
            continue;
        }
        if (due && Clock::now() >= *due) {
            // Cleared first, so that the next poll waits without a timeout until something changes
            // again.
            due.reset();
            if (!on_change_()) break;
        }
    }
    ended_ = true;
}

}  // namespace tembrivol::services
