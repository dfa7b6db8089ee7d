#include "gc/reachable.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/object_store.hpp"
#include "karvo/tree.hpp"

namespace karvo::gc {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::gc";

// Trees are read this many at a time, in parallel: reading is the whole cost of the walk, and a
// bounded batch bounds the memory their records take.
constexpr std::size_t kBatch = 1024;

}  // namespace

Result<IdSet> reachable_objects(const CommitMap& graph, const std::filesystem::path& objects_dir) {
    IdSet reachable;
    reachable.reserve(graph.commits.size() * 4);
    // Each tree id is queued once, so a tree shared by many commits or folders is read once; the
    // queue replaces recursion, so deep folders need no call stack.
    IdSet queued;
    std::vector<std::string> pending;
    for (const auto& [hash, commit] : graph.commits) {
        reachable.insert(hash);
        if (queued.insert(commit.tree).second) pending.push_back(commit.tree);
    }
    std::vector<Result<TreeEntries>> read;
    while (!pending.empty()) {
        const std::size_t count = std::min(kBatch, pending.size());
        const std::vector<std::string> batch(
            std::make_move_iterator(pending.end() - static_cast<std::ptrdiff_t>(count)),
            std::make_move_iterator(pending.end()));
        pending.resize(pending.size() - count);
        read.assign(count, fail(ErrorCase::Unknown));
        tbb::parallel_for(std::size_t{0}, count,
                          [&](std::size_t i) { read[i] = read_tree_object(objects_dir, batch[i]); });
        for (std::size_t i = 0; i < count; ++i) {
            if (!read[i]) {
                KARVO_ERROR(kTarget, "cannot read tree {}: {}", text::quoted(batch[i]), read[i].error().diagnostic());
                return fail(ErrorCase::FailedToCollectGarbage);
            }
            reachable.insert(batch[i]);
            for (auto& tree : read[i]->trees) {
                if (tree.hash && queued.insert(*tree.hash).second) pending.push_back(std::move(*tree.hash));
            }
            for (auto& blob : read[i]->blobs) {
                if (blob.hash) reachable.insert(std::move(*blob.hash));
            }
        }
    }
    return reachable;
}

}  // namespace karvo::gc
