#pragma once
// The objects that the listed history still needs.

#include <filesystem>
#include <string>
#include <unordered_set>

#include "karvo/commit_graph.hpp"
#include "karvo/error.hpp"

namespace karvo::gc {

using IdSet = std::unordered_set<std::string>;

// The id of every commit of `graph` and of every tree and file its root tree lists, at any depth.
// A tree shared by several commits is read once, so the cost follows the number of distinct trees;
// trees are read in parallel.
// `FailedToCollectGarbage` (logged) when a commit's tree cannot be read: its files are then
// unknown, and nothing may be collected.
Result<IdSet> reachable_objects(const CommitMap& graph, const std::filesystem::path& objects_dir);

}  // namespace karvo::gc
