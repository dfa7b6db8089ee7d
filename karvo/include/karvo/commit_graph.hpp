#pragma once
// The commit graph: every commit that a reference reaches, directly or through its parents, read
// afresh from the object store by each operation. Nothing is cached between operations.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "karvo/commit.hpp"
#include "karvo/error.hpp"
#include "karvo/reference.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Lets the maps below be searched with a string_view without building a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct CommitMap {
    using ParentSet = std::set<std::string, std::less<>>;

    // Every reachable commit, once, under the hash text it was read under.
    std::unordered_map<std::string, Commit, TextHash, std::equal_to<>> commits;
    // A commit's parent hashes; only commits with at least one parent have an entry.
    std::unordered_map<std::string, ParentSet, TextHash, std::equal_to<>> parents;
    // The commits that references point at, one per distinct target.
    std::vector<Commit> tips;

    // Reads every commit reachable from the references' targets. The first commit that is missing
    // (`CommitNotFound`), unreadable (`Io`) or malformed (`InvalidCommitObject`) fails the whole
    // build. The walk keeps its own stack, so a history of any length is fine.
    static Result<CommitMap> create(const std::filesystem::path& objects_dir, std::vector<Reference> references);
};

// `read_references`, then `CommitMap::create` over the repository's objects folder: the whole of
// history or an error, since a reference that cannot be read (`FailedToParseReference`) would
// hide its line. For listing and rewriting history and for garbage collection.
Result<CommitMap> load_commit_map(const Repository& repo);

// `list_references`, then `CommitMap::create`: references that cannot be read, or whose target is
// no commit id, are left out (with a warning), so a damaged reference elsewhere does not stop the
// reading of one commit.
Result<CommitMap> load_readable_commit_map(const Repository& repo);

// A copy of the commit; `CommitNotFound` carrying `hash` when the map has none.
Result<Commit> find_commit(const CommitMap& map, std::string_view hash);

// The parents of `hash` in the parent set's order (empty for a first commit or an unknown hash);
// `CommitNotFound` carrying a parent's hash when the map lacks it.
Result<std::vector<Commit>> get_parents(const CommitMap& map, std::string_view hash);

// Every commit whose parent set holds `hash`; `CommitNotFound` carrying a child's hash when the map
// lacks it.
Result<std::vector<Commit>> get_children(const CommitMap& map, std::string_view hash);

// Every commit of the map once, newest first; commits with the same time keep the walk's order.
std::vector<Commit> list_commits(const CommitMap& map);
// The same, moving the commits out of a map that is dropped afterwards.
std::vector<Commit> list_commits(CommitMap&& map);

// `load_commit_map` then `list_commits`.
Result<std::vector<Commit>> get_commits(const Repository& repo);

// `load_readable_commit_map` then `find_commit`: a commit that no readable reference reaches is
// `CommitNotFound`.
Result<Commit> get_commit(const Repository& repo, std::string_view commit_id);

}  // namespace karvo
