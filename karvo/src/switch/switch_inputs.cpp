#include "switch/switch_inputs.hpp"

#include <oneapi/tbb/task_group.h>

#include "base/logging.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/head.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "status/change_walk.hpp"

namespace karvo::switching {
namespace {

Result<TreeMap> read_tree_of(const Repository& repo, const Commit& commit) {
    TreeMap target;
    auto read = read_tree_records(paths::objects_dir(repo), repo.workdir, commit.tree, target.trees, target.blobs);
    if (!read) return pass_error(read);
    return target;
}

// Whether the scan's own debug lines would be written: the walk writes none of them.
bool scan_lines_shown() {
    return log::enabled(log::Level::Debug, "karvo::karvo_lib::index") ||
           log::enabled(log::Level::Debug, "karvo::karvo_lib::object");
}

// The work directory's map by the walk beside the active commit's stored trees, which reads each
// folder once and skips the full index map the scan builds; by the scan where the walk cannot answer
// alone (no active commit, withdrawn entries, a folder it cannot list, ...) or its lines are shown.
// Both give the same folders, files, ids and stamps; only the walk gives unchanged folders their
// ids, which the plan does not look at.
Result<TreeMap> map_workdir(const Repository& repo, const CommitMap& commits) {
    if (!scan_lines_shown()) {
        if (auto active = get_active_commit(repo)) {
            if (auto commit = find_commit(commits, *active)) {
                if (auto walked = walk_changes(repo, commit->tree, true)) return std::move(walked->workdir);
            }
        }
    }
    return scan_workdir(repo);
}

}  // namespace

SwitchInputs scan_and_read_target(const Repository& repo, const std::string& commit_hash) {
    // One reading of the history for both commits the switch needs.
    auto commits = load_readable_commit_map(repo);
    if (!commits) return {scan_workdir(repo), pass_error(commits), {}};
    auto commit = find_commit(*commits, commit_hash);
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
    auto scan = map_workdir(repo, *commits);
    reader.wait();
    if (!scan || !target) return {std::move(scan), std::move(target), {}};
    return {std::move(scan), std::move(target), load_ignore_rules(repo, std::move(rule_files))};
}

}  // namespace karvo::switching
