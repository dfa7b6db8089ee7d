#include "switch/switch_inputs.hpp"

#include <oneapi/tbb/task_group.h>

#include "karvo/commit_graph.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"

namespace karvo::switching {
namespace {

Result<TreeMap> read_tree_of(const Repository& repo, const Commit& commit) {
    TreeMap target;
    auto read = read_tree_records(paths::objects_dir(repo), repo.workdir, commit.tree, target.trees, target.blobs);
    if (!read) return pass_error(read);
    return target;
}

}  // namespace

SwitchInputs scan_and_read_target(const Repository& repo, const std::string& commit_hash) {
    auto commit = get_commit(repo, commit_hash);
    if (!commit) return {scan_workdir(repo), pass_error(commit), {}};

    Result<TreeMap> target = fail(ErrorCase::Unknown);
    std::vector<std::filesystem::path> rule_files;
    const auto read_the_rest = [&] {
        target = read_tree_of(repo, *commit);
        if (target) rule_files = find_ignore_files(repo);
    };
    // On the pool rather than a thread of its own: the tree read runs parallel work of its own, and
    // a pool task carries it without starting the pool's machinery on a new thread per switch.
    oneapi::tbb::task_group reader;
    reader.run(read_the_rest);
    auto scan = scan_workdir(repo);
    reader.wait();
    if (!scan || !target) return {std::move(scan), std::move(target), {}};
    return {std::move(scan), std::move(target), load_ignore_rules(repo, std::move(rule_files))};
}

}  // namespace karvo::switching
