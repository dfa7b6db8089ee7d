#include "karvo/gc.hpp"

#include <vector>

#include "base/logging.hpp"
#include "gc/collect.hpp"
#include "gc/object_files.hpp"
#include "gc/reachable.hpp"
#include "gc/trash.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/lock.hpp"
#include "karvo/paths.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::gc";
}

namespace gc {

Status collect_unreachable(const Repository& repo) {
    KARVO_SPAN(span, kTarget, "garbage_collect", {});
    const auto objects_dir = paths::objects_dir(repo);
    // The store is walked before the history is read: an object that appears later is not a
    // candidate at all.
    const std::vector<ObjectFile> files = list_object_files(objects_dir);
    auto graph = load_commit_map(repo);
    if (!graph) return pass_error(graph);
    auto reachable = reachable_objects(*graph, objects_dir);
    if (!reachable) return pass_error(reachable);

    std::vector<std::filesystem::path> unreachable;
    for (const auto& file : files) {
        if (!reachable->contains(file.id)) unreachable.push_back(file.path);
    }
    KARVO_DEBUG(kTarget, "{} object files, {} reachable ids, {} unreachable", files.size(), reachable->size(),
                unreachable.size());
    if (unreachable.empty()) return {};
    if (auto moved = move_to_trash(unreachable); !moved) {
        KARVO_ERROR(kTarget, "remove unreachable object failed, err: {}", moved.error());
        return fail(ErrorCase::FailedToCollectGarbage);
    }
    return {};
}

}  // namespace gc

Status garbage_collect(const Repository& repo) {
    // Holding the commit's lock keeps a commit from starting meanwhile, and refuses to run while one
    // is under way: its new objects are not reachable yet.
    auto lock = acquire_lock(lock_path(repo, kCommitLock));
    if (!lock) return pass_error(lock);
    return gc::collect_unreachable(repo);
}

}  // namespace karvo
