// The status check of one kept tree, many times over: for comparing two builds of the library on
// the very same folder, one after the other, without generating a tree for each run.
//   status_repeat_bench <folder> [rounds]
// A folder that does not exist yet is generated (50,000 small files) and committed once first.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/env.hpp"
#include "karvo/memory.hpp"
#include "karvo/migration.hpp"
#include "karvo/open.hpp"
#include "karvo/status.hpp"
#include "support/bench_support.hpp"

namespace {

struct Usage {
    double processor_ms;  // of the whole process (all its threads) so far
    long page_faults;     // pages the process touched for the first time since it had them mapped
};

Usage usage_now() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return Usage{ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_minflt};
}

void time_rounds(const char* name, int rounds, auto work) {
    const Usage before = usage_now();
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        karvo::release_freed_memory();  // untimed, as the application does after each operation
    }
    std::sort(ms.begin(), ms.end());
    const Usage after = usage_now();
    std::printf("%-28s best %7.1f ms  median %7.1f ms  processor %7.1f ms  page faults %6ld a round\n", name,
                ms.front(), ms[ms.size() / 2], (after.processor_ms - before.processor_ms) / rounds,
                (after.page_faults - before.page_faults) / rounds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: status_repeat_bench <folder> [rounds]\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    karvo::env::set("CONFIG_DIR", (tree.parent_path() / "config.toml").string());
    const bool fresh = !std::filesystem::exists(tree);
    if (fresh) bench::generate_tree(tree, bench::TreeShape{});
    auto repo = karvo::open_repository(tree, true);
    if (!repo || !karvo::migrate_index(*repo)) return 1;
    if (fresh) {
        if (!karvo::create_commit(*repo, "first", "bench")) return 1;
        bench::run("sleep 1");
    }
    (void)karvo::need_commit(*repo);
    time_rounds("need_commit", rounds, [&] { (void)karvo::need_commit(*repo); });
    time_rounds("workdir_changes (with map)", rounds, [&] { (void)karvo::workdir_changes(*repo); });
}
