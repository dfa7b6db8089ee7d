/*
 * Finds the commit through get_commit, then lets read_tree fill the three containers of one
 * TreeMap from its root tree; when either fails, no partly filled map gets out.
 */
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/paths.hpp"

namespace karvo {

Result<TreeMap> read_commit_tree(const Repository& repo, std::string_view commit_id) {
    TreeMap tree_map;
    auto commit = get_commit(repo, commit_id);
    if (!commit) return pass_error(commit);
    auto read = read_tree(paths::objects_dir(repo), repo.workdir, commit->tree, tree_map.children, tree_map.trees,
                          tree_map.blobs);
    if (!read) return pass_error(read);
    return tree_map;
}

}  // namespace karvo
