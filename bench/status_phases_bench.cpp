// Where the status check of an unchanged tree spends its time: each step alone, best of several.
//   status_phases_bench [small_files]
#include <cstdio>
#include <cstdlib>

#include "base/env.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/migration.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/scan.hpp"
#include "karvo/status.hpp"
#include "support/bench_support.hpp"

int main(int argc, char** argv) {
    bench::TreeShape shape;
    shape.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const auto scratch = bench::scratch_dir("phases");
    karvo::env::set("CONFIG_DIR", (scratch / "config.toml").string());
    const auto tree = scratch / "tree";
    bench::generate_tree(tree, shape);
    auto repo = karvo::open_repository(tree, true);
    if (!repo || !karvo::migrate_index(*repo)) return 1;
    if (!karvo::create_commit(*repo, "first", "bench")) return 1;
    bench::run("sleep 1");
    // These four results are made once, outside the timing, and serve as inputs below, so a
    // comparison is charged for neither the scan nor the tree read that feeds it.
    const auto active = *karvo::get_active_commit(*repo);
    auto scan = *karvo::scan_workdir(*repo);
    auto committed = *karvo::read_commit_tree(*repo, active);
    auto status = karvo::diff_tree_maps(scan, committed);
    // Prints the fastest of seven runs in milliseconds: 0.0123 s shows as 12.3 ms. Each result is
    // a temporary dropped inside the work, so freeing it is timed as well.
    const auto time = [](const char* name, auto work) {
        const double s = bench::time_best(7, nullptr, work);
        std::printf("%-28s %8.1f ms\n", name, s * 1000);
    };
    time("need_commit", [&] { (void)karvo::need_commit(*repo); });
    time("workdir_changes (with map)", [&] { (void)karvo::workdir_changes(*repo); });
    time("read_index_file", [&] { (void)karvo::read_index_file(*repo); });
    // The scan loads the index itself, so this figure contains the read_index_file one; the rows
    // overlap and do not add up to a total.
    time("scan_workdir", [&] { (void)karvo::scan_workdir(*repo); });
    time("read_commit_tree", [&] { (void)karvo::read_commit_tree(*repo, active); });
    time("diff_tree_maps", [&] { (void)karvo::diff_tree_maps(scan, committed); });
    time("filter_ignored", [&] { (void)karvo::filter_ignored(*repo, status); });
    time("has_changes", [&] { (void)karvo::has_changes(status); });
    time("diff_tree_map_changes", [&] { (void)karvo::diff_tree_map_changes(scan, committed); });
    // This stands after the timings of the index load and the scan, so neither of them runs on an
    // index rebuilt here.
    time("rebuild_index", [&] { (void)karvo::rebuild_index(*repo, committed); });
    time("load_ignore_rules", [&] { (void)karvo::load_ignore_rules(*repo); });
    // The only commit was made before the timings began, so no run has a new commit's objects to
    // flush.
    time("flush_objects (nothing new)", [&] { (void)karvo::flush_objects(tree / ".karvo" / "objects"); });
}
