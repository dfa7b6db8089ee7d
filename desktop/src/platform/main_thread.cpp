/*
 * Queues work as a GLib idle source that runs once; the source's destroy function, not the
 * callback, frees the heap copy of the work.
 */
#include "platform/main_thread.hpp"

#include <glib.h>

namespace tembrivol::platform {

void MainThread::post(MainThreadWork work) const {
    auto* held = new MainThreadWork(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<MainThreadWork*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<MainThreadWork*>(data); });
}

}  // namespace tembrivol::platform
