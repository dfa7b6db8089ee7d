// The library's main road against git on the same generated trees: first commit, status of an
// unchanged tree, commit of changed files, switch between two commits; and the status check's peak
// memory, and the memory of this one process running all of them, as the application's long-lived
// process does.
//   main_road_bench [small_files] [large_files] [changed_files]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/env.hpp"
#include "karvo/memory.hpp"
#include "karvo/migration.hpp"
#include "karvo/open.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/bench_support.hpp"

namespace {

struct Side {
    std::filesystem::path tree;
    std::string git;  // prefix that runs git on this tree with its own folder outside it
};

karvo::Repository init_karvo(const std::filesystem::path& tree) {
    auto repo = karvo::open_repository(tree, true);
    if (!repo) {
        std::fprintf(stderr, "opening %s failed: %s\n", tree.c_str(), repo.error().diagnostic().c_str());
        std::exit(1);
    }
    if (auto migrated = karvo::migrate_index(*repo); !migrated) {
        std::fprintf(stderr, "index migration failed: %s\n", migrated.error().diagnostic().c_str());
        std::exit(1);
    }
    return *repo;
}

std::string commit_or_die(const karvo::Repository& repo, const std::string& message) {
    auto id = karvo::create_commit(repo, message, "bench");
    if (!id) {
        std::fprintf(stderr, "commit failed: %s\n", id.error().diagnostic().c_str());
        std::exit(1);
    }
    return *id;
}

void switch_or_die(const karvo::Repository& repo, const std::string& commit) {
    if (auto switched = karvo::switch_commit(repo, commit); !switched) {
        std::fprintf(stderr, "switch failed: %s\n", switched.error().diagnostic().c_str());
        std::exit(1);
    }
}

// Peak resident memory of one status check, measured in a child process of its own.
long status_peak_kib(const karvo::Repository& repo) {
    const pid_t child = ::fork();
    if (child == 0) {
        (void)karvo::need_commit(repo);
        ::_exit(0);
    }
    int wstatus = 0;
    struct rusage usage {};
    ::wait4(child, &wstatus, 0, &usage);
    return usage.ru_maxrss;
}

void run(const std::string& label, const std::string& slug, const bench::TreeShape& shape, std::size_t changed) {
    const auto scratch = bench::scratch_dir("road-" + slug);
    karvo::env::set("CONFIG_DIR", (scratch / "config.toml").string());
    const auto source = scratch / "source";
    auto files = bench::generate_tree(source, shape);
    const double resident_before = bench::resident_mb();
    bench::reset_peak_resident();
    double peak_so_far = 0;
    // As the application does after each operation; untimed there too, as the answer is already sent.
    const auto memory = [&](const char* after) {
        karvo::release_freed_memory();
        const double peak = bench::peak_resident_mb();
        std::printf("# resident after %s: %.1f MB (%.1f MB before the operations; peak of this step %.1f MB)\n", after,
                    bench::resident_mb(), resident_before, peak);
        peak_so_far = std::max(peak_so_far, peak);
        bench::reset_peak_resident();
    };
    const std::string karvo_tree = (scratch / "karvo").string();
    const std::string git_tree = (scratch / "git").string();
    // No automatic gc: after a large commit git starts one in the background, which would share the
    // cores with the next measurement and write into the folder the next round removes.
    const std::string git = "cd '" + git_tree + "' && GIT_DIR='" + (scratch / "git.git").string() +
                            "' GIT_WORK_TREE=. git -c user.name=b -c user.email=b@b -c gc.auto=0 ";

    if (const char* loops = std::getenv("PROFILE_STATUS_LOOPS")) {
        // For a profiler: one commit, then nothing but status checks.
        auto repo = init_karvo(source);
        commit_or_die(repo, "first");
        bench::run("sleep 1");
        (void)karvo::need_commit(repo);
        std::fprintf(stderr, "profile start\n");
        for (long i = std::strtol(loops, nullptr, 10); i > 0; --i) {
            const auto t0 = std::chrono::steady_clock::now();
            (void)karvo::need_commit(repo);
            std::fprintf(stderr, "status %.3f s\n",
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::exit(0);
    }
    // First commit of a fresh copy of the tree, each side on its own copy.
    karvo::Repository repo;
    std::string first;
    const double karvo_first = bench::time_best(
        3,
        [&] {
            bench::run("rm -rf '" + karvo_tree + "' && cp -a '" + source.string() + "' '" + karvo_tree + "' && sync");
            repo = init_karvo(karvo_tree);
            karvo::release_freed_memory();
        },
        [&] { first = commit_or_die(repo, "first"); });
    const double git_first =
        bench::time_command(3,
                            "rm -rf '" + git_tree + "' '" + (scratch / "git.git").string() + "' && cp -a '" +
                                source.string() + "' '" + git_tree + "' && sync && " + git + "init -q",
                            git + "add -A && " + git + "commit -qm first");
    const double cp = bench::time_command(3, "rm -rf '" + (scratch / "copy").string() + "'",
                                          "cp -a '" + source.string() + "' '" + (scratch / "copy").string() + "'");
    bench::report(label + ": first commit", karvo_first, "git add+commit", git_first);
    bench::report(label + ": first commit", karvo_first, "cp -a", cp);
    memory("first commit");

    const double karvo_status =
        bench::time_best(5, karvo::release_freed_memory, [&] { (void)karvo::need_commit(repo); });
    const double git_status = bench::time_command(5, "", git + "status --porcelain");
    bench::report(label + ": status, unchanged", karvo_status, "git status", git_status);
    memory("status");
    std::printf("# status peak memory: %.1f MB\n", status_peak_kib(repo) / 1024.0);

    const auto peak = [&] {
        std::printf("# peak resident of this process over the operations: %.1f MB\n",
                    std::max(peak_so_far, bench::peak_resident_mb()));
    };
    if (changed == 0 || files.size() < changed) return peak();
    // The same files changed on both sides.
    std::vector<std::filesystem::path> karvo_files, git_files;
    for (const auto& f : files) {
        const auto relative = std::filesystem::relative(f, source);
        karvo_files.push_back(karvo_tree / relative);
        git_files.push_back(git_tree / relative);
    }
    bench::modify_files(karvo_files, changed, 7);
    bench::modify_files(git_files, changed, 7);
    // The benchmark's own lists would otherwise count in the process's memory from here on.
    std::vector<std::filesystem::path>().swap(karvo_files);
    std::vector<std::filesystem::path>().swap(git_files);
    std::vector<std::filesystem::path>().swap(files);
    // The index's second passes, as it would between a save and a commit. The copies made above are
    // flushed first: the commit waits for its own objects to reach the disk, not for this benchmark's
    // copies of the tree, which a user's folder would not have waiting.
    bench::run("sync && sleep 1");
    bench::reset_peak_resident();  // the lists of changed files above are the benchmark's own
    const auto start = std::chrono::steady_clock::now();
    const std::string second = commit_or_die(repo, "second");
    const double karvo_commit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double git_commit = bench::time_command(1, "", git + "add -A && " + git + "commit -qm second");
    bench::run(git + "tag second");
    bench::report(label + ": commit of " + std::to_string(changed) + " changed files", karvo_commit, "git add+commit",
                  git_commit);
    memory("commit");

    const double karvo_switch = bench::time_best(
        3,
        [&] {
            switch_or_die(repo, second);
            karvo::release_freed_memory();
        },
        [&] { switch_or_die(repo, first); });
    const double git_switch = bench::time_command(3, git + "checkout -q second", git + "checkout -q second~1");
    bench::report(label + ": switch across " + std::to_string(changed) + " files", karvo_switch, "git checkout",
                  git_switch);
    memory("switch");
    peak();
    std::filesystem::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TreeShape small;
    small.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const std::size_t changed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2000;
    run(std::to_string(small.small_files) + " files of 0.1-8 KB", "small", small, changed);

    bench::TreeShape large;
    large.small_files = 0;
    large.large_files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 24;
    if (large.large_files > 0) run(std::to_string(large.large_files) + " files of 30-60 MB", "large", large, 0);
}
