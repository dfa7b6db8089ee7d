/*
 * Runs one ProjectTreeWatcher for each watch a page starts and passes its changes on as window
 * events. A change travels from the watcher's thread through `post_` to the main thread, where it
 * is sent to the window that asked; if that fails, the watch is removed. The ids and watchers live
 * in a shared Watches, whose mutex guards both.
 */
#include "services/watch_service.hpp"

#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "watch";
constexpr long long kDefaultDelayMs = 2000;

// What the posted events need: it outlives the service until the last of them has run.
struct Watches {
    explicit Watches(shell::WindowHost& windows) : windows(windows) {}
    shell::WindowHost& windows;
    std::mutex mutex;
    long long next_id = 1;
    std::map<long long, std::unique_ptr<ProjectTreeWatcher>> watchers;
};

class WatchService final : public shell::PluginService {
public:
    WatchService(shell::WindowHost& windows, MainThreadPoster post)
        : watches_(std::make_shared<Watches>(windows)), post_(std::move(post)) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        // Locals are destroyed in reverse order, so this must stay declared above the lock for the
        // join to happen outside it.
        std::unique_ptr<ProjectTreeWatcher> stopped;  // joined after the lock is released
        std::lock_guard lock(watches_->mutex);
        if (call.operation == "unwatch") {
            const auto id = integer_argument(call.arguments, "id");
            if (!id) return responder->fail(bad_argument_text(kName, "id", "a whole number"));
            // An unknown id is no failure: the watch may already have ended because its window
            // closed.
            if (auto found = watches_->watchers.find(*id); found != watches_->watchers.end()) {
                stopped = std::move(found->second);
                watches_->watchers.erase(found);
            }
            return responder->succeed(nullptr);
        }
        if (call.operation != "watch") return responder->fail(unknown_operation_text(kName, call.operation));
        const auto path = text_argument(call.arguments, "path");
        if (!path) return responder->fail(bad_argument_text(kName, "path", "a text"));
        const bool recursive = bool_argument(call.arguments, "recursive").value_or(true);
        const long long delay = integer_argument(call.arguments, "delayMs").value_or(kDefaultDelayMs);
        if (delay < 0 || delay > 600'000) return responder->fail(bad_argument_text(kName, "delayMs", "0 to 600000"));
        // Taken before the start because the callback needs it. A failed start uses the number up,
        // and ids are not reused.
        const long long id = watches_->next_id++;
        // A strong pointer in the callback would close a circle: Watches owns the watcher, which
        // owns the callback, which would own Watches, and none would ever be freed.
        std::weak_ptr<Watches> weak = watches_;
        auto watcher = ProjectTreeWatcher::start(
            *path, recursive, std::chrono::milliseconds(delay), [weak, post = post_, id, label = call.window_label] {
                post([weak, id, label] {
                    // Empty once the service is gone, and the event is dropped. Otherwise it keeps
                    // the mutex and the map alive until this work is done.
                    const auto watches = weak.lock();
                    if (!watches) return;
                    if (watches->windows.emit_to(label, kWatchEvent, {{"id", id}})) return;
                    // Its window has closed: the watch ends.
                    std::unique_ptr<ProjectTreeWatcher> ended;
                    // Taken after `ended` is declared, so the thread is joined with the lock
                    // released. The entry may already be gone through "unwatch" or an earlier
                    // event.
                    std::lock_guard lock(watches->mutex);
                    if (auto found = watches->watchers.find(id); found != watches->watchers.end()) {
                        ended = std::move(found->second);
                        watches->watchers.erase(found);
                    }
                });
                // The outcome of the posted work is not known here, so the thread is told to go
                // on; a closed window ends the watch by removing its entry instead.
                return true;
            });
        if (!watcher) return responder->fail(std::string(kName) + ": " + watcher.error());
        // The mutex has been held since before the start, so work that finds the window closed
        // cannot look for this entry until it is in the map.
        watches_->watchers.emplace(id, std::move(*watcher));
        responder->succeed(id);
    }

private:
    std::shared_ptr<Watches> watches_;
    MainThreadPoster post_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_watch_service(shell::WindowHost& windows, MainThreadPoster post) {
    return std::make_shared<WatchService>(windows, std::move(post));
}

}  // namespace tembrivol::services
