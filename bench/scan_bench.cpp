// scan_workdir (index load included) of an unchanged tree, against `git status --porcelain`.
//   scan_bench [files]
#include <cstdlib>
#include <string>

#include "base/env.hpp"
#include "karvo/index.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "support/bench_support.hpp"

int main(int argc, char** argv) {
    bench::TreeShape shape;
    shape.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const auto scratch = bench::scratch_dir("scan");
    karvo::env::set("CONFIG_DIR", (scratch / "config.toml").string());
    const auto tree = scratch / "tree";
    const auto files = bench::generate_tree(tree, shape);

    auto repo = karvo::open_repository(tree, true);
    if (!repo) return 1;
    // A committed state: every file stored, every folder's tree written, the index rebuilt.
    if (!karvo::write_index_file(*repo, karvo::Index{})) return 1;
    auto map = karvo::scan_workdir(*repo);
    if (!map) return 1;
    std::vector<std::filesystem::path> paths(files.begin(), files.end());
    const auto hashed = karvo::hash_many(paths, "blob", true, karvo::paths::objects_dir(*repo));
    for (auto& [key, record] : map->blobs) record.hash = karvo::id_to_hex(hashed.at(key));
    if (!karvo::write_trees(*map, karvo::paths::objects_dir(*repo))) return 1;
    if (!karvo::rebuild_index(*repo, *map)) return 1;

    if (const char* loops = std::getenv("SCAN_PROFILE_LOOPS")) {
        // For a profiler: nothing but scans from here on.
        for (long i = std::strtol(loops, nullptr, 10); i > 0; --i) (void)karvo::scan_workdir(*repo);
        return 0;
    }
    // The git repository keeps its own folder outside the tree, so neither side walks the other's.
    const std::string git =
        "cd '" + tree.string() + "' && GIT_DIR='" + (scratch / "git").string() + "' GIT_WORK_TREE=. ";
    bench::run(git + "git init -q && " + git + "git add -A && " + git +
               "git -c user.name=b -c user.email=b@b commit -qm base");
    bench::run(git + "git status --porcelain");

    const double load = bench::time_best(5, nullptr, [&] { (void)karvo::read_index_file(*repo); });
    const double scan = bench::time_best(5, nullptr, [&] { (void)karvo::scan_workdir(*repo); });
    const double status = bench::time_command(5, "", git + "git status --porcelain");
    const std::string shape_text = std::to_string(shape.small_files) + " files";
    bench::report(shape_text + ": index load alone", load, "git status", status);
    bench::report(shape_text + ": scan_workdir with index load", scan, "git status", status);
}
