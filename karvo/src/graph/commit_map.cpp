#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "base/logging.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"

namespace karvo {
namespace {

constexpr const char* kReferenceTarget = "karvo::karvo_lib::reference";

Result<Commit> load_commit(const std::filesystem::path& objects_dir, std::string_view hash) {
    auto raw = read_commit_object(objects_dir, hash);
    if (!raw) return pass_error(raw);
    return parse_commit(*raw);
}

// Depth-first visit of `start` and its ancestors, parents in the order of their lines. An explicit
// stack of (commit, next parent) frames replaces recursion: history is one chain as long as the
// number of commits.
Status visit_commit(CommitMap& map, const std::filesystem::path& objects_dir, const Commit& start) {
    if (map.commits.contains(start.hash)) return {};
    struct Frame {
        const Commit* commit;  // element of map.commits: unordered_map nodes never move
        std::size_t next_parent;
    };
    std::vector<Frame> stack;
    stack.push_back({&map.commits.emplace(start.hash, start).first->second, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next_parent == frame.commit->parents.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& parent = frame.commit->parents[frame.next_parent++];
        map.parents[frame.commit->hash].insert(parent);
        // A parent already in the map was read and parsed when it was first reached.
        if (map.commits.contains(parent)) continue;
        auto commit = load_commit(objects_dir, parent);
        if (!commit) return pass_error(commit);
        const Commit* inserted = &map.commits.emplace(parent, std::move(*commit)).first->second;
        stack.push_back({inserted, 0});
    }
    return {};
}

bool same_references(std::vector<Reference> a, std::vector<Reference> b) {
    const auto order = [](const Reference& x, const Reference& y) {
        return std::tie(x.ref_type, x.name, x.target) < std::tie(y.ref_type, y.name, y.target);
    };
    std::ranges::sort(a, order);
    std::ranges::sort(b, order);
    return a == b;
}

// A rewrite moves the references to the new commits and only then removes the ones they replaced,
// and reading history takes no lock. A walk that started from references read before the move can
// reach a commit already removed: when the references have moved since, the walk starts again from
// the new ones; when they have not, the commit is missing. A bounded number of times, so that
// rewrites following each other without pause cannot keep a reader walking.
constexpr int kWalkAttempts = 8;

template <typename ReadReferences>
Result<CommitMap> walk_from_settled_references(const std::filesystem::path& objects_dir, ReadReferences read) {
    Result<std::vector<Reference>> references = read();
    for (int attempt = 1;; ++attempt) {
        if (!references) return pass_error(references);
        KARVO_TRACE(kReferenceTarget, "walk history from {} references", references->size());
        auto map = CommitMap::create(objects_dir, *references);
        if (map || map.error().error_case() != ErrorCase::CommitNotFound || attempt == kWalkAttempts) return map;
        Result<std::vector<Reference>> now = read();
        if (now && same_references(*now, *references)) return map;
        KARVO_DEBUG(kReferenceTarget, "references moved during the walk, read history again");
        references = std::move(now);
    }
}

}  // namespace

Result<CommitMap> CommitMap::create(const std::filesystem::path& objects_dir, std::vector<Reference> references) {
    CommitMap map;
    // Several references to one commit give one tip.
    std::unordered_set<std::string_view> seen;
    for (const auto& reference : references) {
        if (!seen.insert(reference.target).second) continue;
        auto commit = load_commit(objects_dir, reference.target);
        if (!commit) return pass_error(commit);
        map.tips.push_back(std::move(*commit));
    }
    for (const auto& tip : map.tips) {
        KARVO_TRY(visit_commit(map, objects_dir, tip));
    }
    return map;
}

Result<CommitMap> load_commit_map(const Repository& repo) {
    return walk_from_settled_references(paths::objects_dir(repo), [&] { return read_references(repo); });
}

Result<CommitMap> load_readable_commit_map(const Repository& repo) {
    return walk_from_settled_references(paths::objects_dir(repo), [&]() -> Result<std::vector<Reference>> {
        std::vector<Reference> references = list_references(repo);
        // A damaged reference whose text is no commit id names nothing to read; the others still do.
        std::erase_if(references, [](const Reference& reference) {
            if (hash_bytes(reference.target)) return false;
            KARVO_WARN(kReferenceTarget, "reference names no commit, left out: {}", diagnostic(reference));
            return true;
        });
        return references;
    });
}

Result<Commit> find_commit(const CommitMap& map, std::string_view hash) {
    const auto found = map.commits.find(hash);
    if (found == map.commits.end()) return fail(ErrorCase::CommitNotFound, std::string(hash));
    return found->second;
}

Result<std::vector<Commit>> get_parents(const CommitMap& map, std::string_view hash) {
    std::vector<Commit> parents;
    const auto set = map.parents.find(hash);
    if (set == map.parents.end()) return parents;
    parents.reserve(set->second.size());
    for (const auto& parent : set->second) {
        const auto found = map.commits.find(parent);
        if (found == map.commits.end()) return fail(ErrorCase::CommitNotFound, parent);
        parents.push_back(found->second);
    }
    return parents;
}

Result<std::vector<Commit>> get_children(const CommitMap& map, std::string_view hash) {
    std::vector<Commit> children;
    for (const auto& [child, parent_set] : map.parents) {
        if (!parent_set.contains(hash)) continue;
        const auto found = map.commits.find(child);
        if (found == map.commits.end()) return fail(ErrorCase::CommitNotFound, child);
        children.push_back(found->second);
    }
    return children;
}

}  // namespace karvo
