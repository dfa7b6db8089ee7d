#include "karvo/compare.hpp"

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::commit";

// The tree of a commit of `graph`, keyed by the work directory as the repository holds it.
Result<TreeMap> commit_tree(const Repository& repo, const CommitMap& graph, std::string_view commit_id) {
    auto commit = find_commit(graph, commit_id);
    if (!commit) return pass_error(commit);
    TreeMap tree_map;
    auto read = read_tree(paths::objects_dir(repo), repo.workdir, commit->tree, tree_map.children, tree_map.trees,
                          tree_map.blobs);
    if (!read) return pass_error(read);
    return tree_map;
}

}  // namespace

Result<DiffMap> diff_commits(const Repository& repo, const std::string& source_commit_id,
                             const std::string& target_commit_id) {
    KARVO_SPAN(
        span, kTarget, "diff_commits",
        {{"source_commit_id", text::quoted(source_commit_id)}, {"target_commit_id", text::quoted(target_commit_id)}});
    // One graph serves both reads; the source is still looked up and read before the target, so its
    // error is the one reported when both are bad.
    auto graph = load_readable_commit_map(repo);
    if (!graph) return pass_error(graph);
    auto source = commit_tree(repo, *graph, source_commit_id);
    if (!source) return pass_error(source);
    auto target = commit_tree(repo, *graph, target_commit_id);
    if (!target) return pass_error(target);
    return filter_ignored(repo, diff_tree_maps_with_meta(*source, *target, paths::objects_dir(repo)));
}

}  // namespace karvo
