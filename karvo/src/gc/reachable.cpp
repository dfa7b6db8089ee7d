#include "gc/reachable.hpp"

#include <vector>

#include "karvo/logging.hpp"
#include "karvo/object_store.hpp"
#include "karvo/text.hpp"
#include "karvo/tree.hpp"

namespace karvo::gc {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::gc";

// Records the trees and files that the tree `root_id` lists, below it too. `read_trees` holds the
// trees already read, so shared subtrees are read once; an explicit stack keeps deep folders off
// the call stack.
Status add_tree(const std::filesystem::path& objects_dir, const std::string& root_id, IdSet& reachable,
                IdSet& read_trees) {
    std::vector<std::string> pending{root_id};
    while (!pending.empty()) {
        const std::string id = std::move(pending.back());
        pending.pop_back();
        if (!read_trees.insert(id).second) continue;
        reachable.insert(id);
        auto file = object_path(objects_dir, id);
        if (!file) return fail(std::move(file.error()));
        auto entries = parse_tree_object(*file);
        if (!entries) return fail(std::move(entries.error()));
        for (auto& tree : entries->trees) {
            if (tree.hash && !read_trees.contains(*tree.hash)) pending.push_back(std::move(*tree.hash));
        }
        for (auto& blob : entries->blobs) {
            if (blob.hash) reachable.insert(std::move(*blob.hash));
        }
    }
    return {};
}

}  // namespace

Result<IdSet> reachable_objects(const CommitMap& graph, const std::filesystem::path& objects_dir) {
    IdSet reachable;
    IdSet read_trees;
    reachable.reserve(graph.commits.size() * 4);
    for (const auto& [hash, commit] : graph.commits) {
        reachable.insert(hash);
        if (auto added = add_tree(objects_dir, commit.tree, reachable, read_trees); !added) {
            KARVO_ERROR(kTarget, "cannot read the tree {} of commit {}: {}", text::quoted(commit.tree),
                        text::quoted(hash), added.error().diagnostic());
            return fail(ErrorCase::FailedToCollectGarbage);
        }
    }
    return reachable;
}

}  // namespace karvo::gc
