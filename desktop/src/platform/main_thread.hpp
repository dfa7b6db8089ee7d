#pragma once
// The thread that runs GLib's default main context: every GTK and WebKit call is made there.
// Other threads hand it work and, when they need an answer, wait for it.

#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace tembrivol::platform {

using MainThreadWork = std::move_only_function<void()>;

class MainThread {
public:
    // Must be made on the thread that will iterate the default main context.
    MainThread() : id_(std::this_thread::get_id()) {}

    bool is_current() const { return std::this_thread::get_id() == id_; }

    // Runs `work` on the main thread at its next iteration, also when called from there. Work
    // that is still queued when the process ends is dropped.
    void post(MainThreadWork work) const;

    // Runs `work` at once when called on the main thread, else on the main thread while the
    // caller waits for its answer. The main loop must be running (or be iterated) for a caller
    // on another thread to get its answer.
    template <class Work>
    std::invoke_result_t<Work&> run(Work&& work) const {
        using Result = std::invoke_result_t<Work&>;
        if (is_current()) return work();
        std::promise<Result> promise;
        auto answer = promise.get_future();
        post([&work, &promise] {
            if constexpr (std::is_void_v<Result>) {
                work();
                promise.set_value();
            } else {
                promise.set_value(work());
            }
        });
        return answer.get();
    }

private:
    std::thread::id id_;
};

}  // namespace tembrivol::platform
