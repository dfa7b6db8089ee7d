// The peak memory of each step of the main road, in one process: first commit, status, commit of
// changed files, switch there and back. No peers, no timing: memory does not depend on the load.
// The pages each step touched for the first time are counted too: in a virtual machine each such
// page can cost microseconds of its own.
//   memory_steps_bench [small_files] [changed_files]
#include <cstdio>
#include <cstdlib>

#include "base/env.hpp"
#include "karvo/memory.hpp"
#include "karvo/migration.hpp"
#include "karvo/open.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/bench_support.hpp"

int main(int argc, char** argv) {
    bench::TreeShape shape;
    shape.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const std::size_t changed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    const auto scratch = bench::scratch_dir("memory-steps");
    karvo::env::set("CONFIG_DIR", (scratch / "config.toml").string());
    const auto files = bench::generate_tree(scratch / "tree", shape);
    auto repo = karvo::open_repository(scratch / "tree", true);
    if (!repo || !karvo::migrate_index(*repo)) return 1;
    std::printf("# resident before the operations: %.1f MB\n", bench::resident_mb());
    const auto step = [](const char* name, auto work) {
        bench::reset_peak_resident();
        const long faults_before = bench::page_faults();
        if (!work()) {
            std::fprintf(stderr, "%s failed\n", name);
            std::exit(1);
        }
        // What is left between operations, as the application leaves it: after it gives memory back.
        karvo::release_freed_memory();
        std::printf("%-28s peak %7.1f MB  after %7.1f MB  page faults %7ld\n", name, bench::peak_resident_mb(),
                    bench::resident_mb(), bench::page_faults() - faults_before);
    };
    std::string first, second;
    step("first commit", [&] {
        auto id = karvo::create_commit(*repo, "first", "bench");
        if (id) first = *id;
        return id.has_value();
    });
    bench::run("sleep 1");
    step("status", [&] { return karvo::need_commit(*repo).has_value(); });
    bench::modify_files(files, changed, 7);
    bench::run("sleep 1");
    step("commit of changed files", [&] {
        auto id = karvo::create_commit(*repo, "second", "bench");
        if (id) second = *id;
        return id.has_value();
    });
    step("switch back", [&] { return karvo::switch_commit(*repo, first).has_value(); });
    step("switch forward", [&] { return karvo::switch_commit(*repo, second).has_value(); });
}
