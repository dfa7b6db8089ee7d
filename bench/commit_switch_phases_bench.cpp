// Where a commit of changed files and a switch between two commits spend their time: the steps of
// each run one after another, as the operation runs them, on a tree with `changed_files` files
// rewritten between the two commits. The commit's round is timed whole as well, and the switch is
// timed whole beside its steps, so that the steps can be weighed against the operation itself.
//   commit_switch_phases_bench [small_files] [changed_files] [rounds]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "base/env.hpp"
#include "karvo/commit.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/memory.hpp"
#include "karvo/migration.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/scan.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "karvo/tree.hpp"
#include "object/object_write_back.hpp"
#include "status/change_walk.hpp"
#include "support/bench_support.hpp"
#include "switch/index_withdrawal.hpp"
#include "switch/switch_plan.hpp"

namespace {

// Best time of each named step over the rounds, printed in the order first seen, with the pages the
// step touched for the first time in its best round (in a virtual machine each can cost microseconds).
class Phases {
public:
    void time(const std::string& name, const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        const long faults = bench::page_faults();
        bench::reset_peak_resident();
        work();
        record(name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
               bench::page_faults() - faults, bench::peak_resident_mb());
    }
    void record(const std::string& name, double ms, long faults = -1, double peak_mb = -1) {
        if (!best_.contains(name)) order_.push_back(name);
        auto [it, fresh] = best_.try_emplace(name, Best{ms, faults, peak_mb});
        if (!fresh && ms < it->second.ms) it->second = Best{ms, faults, peak_mb};
    }
    void print(const char* title) const {
        std::printf("%s\n", title);
        for (const auto& name : order_) {
            const Best& best = best_.at(name);
            std::printf("  %-30s %8.1f ms", name.c_str(), best.ms);
            if (best.faults >= 0) std::printf("  page faults %6ld", best.faults);
            if (best.peak_mb >= 0) std::printf("  peak %6.1f MB", best.peak_mb);
            std::printf("\n");
        }
    }

private:
    struct Best {
        double ms;
        long faults;
        double peak_mb;
    };
    std::vector<std::string> order_;
    std::map<std::string, Best> best_;
};

template <typename T>
T or_die(T result, const char* what) {
    if (!result) {
        std::fprintf(stderr, "%s failed: %s\n", what, result.error().diagnostic().c_str());
        std::exit(1);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    bench::TreeShape shape;
    shape.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    const std::size_t changed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const auto scratch = bench::scratch_dir("commit-switch-phases");
    karvo::env::set("CONFIG_DIR", (scratch / "config.toml").string());
    const auto tree = scratch / "tree";
    auto files = bench::generate_tree(tree, shape);
    const auto repo = *or_die(karvo::open_repository(tree, true), "open");
    if (!karvo::migrate_index(repo)) return 1;
    const auto objects = karvo::paths::objects_dir(repo);

    // The commit's steps as it runs them: status, the files to hash, blobs, trees, commit object,
    // the index staged, flush, the index put in place, references. Returns the new commit's id.
    const auto commit_by_steps = [&](Phases& phases, const std::string& parent) {
        const auto whole = std::chrono::steady_clock::now();
        karvo::WorkdirStatus status;
        phases.time("status", [&] { status = *or_die(karvo::workdir_changes(repo), "status"); });
        std::vector<karvo::TreePath> paths;
        phases.time("files to hash listed", [&] {
            if (!karvo::any_change(status.status)) {
                std::fprintf(stderr, "nothing to commit\n");
                std::exit(1);
            }
            paths = karvo::collect_changed_files(status.status, status.workdir);
        });
        karvo::StatusMap().swap(status.status);
        std::vector<karvo::Result<karvo::HashedFile>> hashed;
        phases.time("hash and store blobs", [&] { hashed = karvo::hash_files(paths, karvo::kBlob, true, objects); });
        karvo::TreeMap& scan = status.workdir;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!hashed[i]) continue;
            auto& record = scan.blobs.at(paths[i]);
            record.hash = karvo::id_to_hex(hashed[i]->id);
            record.stamp = hashed[i]->stamp;
        }
        // As the commit does: the disk takes the blobs while the trees and the index are made.
        auto blobs_written = karvo::detail::write_back_in_background(objects);
        phases.time("write trees", [&] { or_die(karvo::write_changed_trees(scan, objects), "trees"); });
        const std::string root = *scan.trees.at(repo.workdir.string()).hash;
        std::string id;
        phases.time("commit object", [&] {
            const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
            std::vector<std::string> parents;
            if (!parent.empty()) parents.push_back(parent);
            id = or_die(karvo::Commit::hash_object(root, parents, karvo::CommitTime(now.time_since_epoch()), "bench",
                                                   "phases", objects, true),
                        "commit object")
                     ->hash;
        });
        std::optional<karvo::StagedIndex> staged;
        phases.time("stage index", [&] {
            const karvo::IgnoreRules rules =
                status.rule_files ? karvo::load_ignore_rules(repo, *status.rule_files) : karvo::load_ignore_rules(repo);
            staged.emplace(*or_die(karvo::stage_index(repo, scan, rules), "index"));
        });
        phases.time("  of which the index text", [&] { (void)karvo::index_to_json(staged->index().entries); });
        phases.time("flush objects", [&] {
            or_die(blobs_written.get(), "write-back");
            or_die(karvo::flush_objects(objects), "flush");
        });
        phases.time("put index in place", [&] { or_die(staged->put_in_place(), "index in place"); });
        phases.time("references", [&] {
            or_die(karvo::update_reference(repo, karvo::RefType::LocalHead, "phases", id), "ref");
            or_die(karvo::write_active_commit(repo, id), "active");
        });
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - whole).count();
        phases.record("whole commit by steps", ms);
        return id;
    };

    bench::run("sync");
    Phases first_phases;
    std::string previous = commit_by_steps(first_phases, "");
    first_phases.print(("first commit of " + std::to_string(files.size()) + " files").c_str());

    Phases commit_phases;
    for (int round = 0; round < rounds; ++round) {
        bench::modify_files(files, changed, 100 + round);
        bench::run("sync && sleep 1");
        karvo::release_freed_memory();  // between operations, as the application does
        previous = commit_by_steps(commit_phases, previous);
    }
    commit_phases.print(("commit of " + std::to_string(changed) + " changed files").c_str());

    // One real commit, then the switch's steps back and forth between it and its parent.
    bench::modify_files(files, changed, 999);
    bench::run("sync && sleep 1");
    karvo::release_freed_memory();
    const auto start = std::chrono::steady_clock::now();
    const std::string last = *or_die(karvo::create_commit(repo, "last", "bench"), "commit");
    std::printf("create_commit of %zu changed files: %.1f ms\n", changed,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

    Phases switch_phases;
    for (int round = 0; round < rounds * 2; ++round) {
        const std::string& to = round % 2 == 0 ? previous : last;
        karvo::release_freed_memory();
        switch_phases.time("switch_commit, whole", [&] { or_die(karvo::switch_commit(repo, to), "switch"); });
    }
    // The steps alone, each timed by itself around a real switch: scan, target tree, plan, its
    // checks, and the withdrawal before it; the index rebuild after it. What the whole switch takes
    // beyond their sum is mostly the writing of the files.
    for (int round = 0; round < rounds; ++round) {
        const std::string& to = *karvo::get_active_commit(repo) == last ? previous : last;
        karvo::release_freed_memory();
        karvo::TreeMap scan, target;
        switch_phases.time("scan", [&] { scan = *or_die(karvo::scan_workdir(repo), "scan"); });
        // What the switch takes the work directory's map from where it can: the walk beside the
        // active commit's stored trees.
        switch_phases.time("  or the walk with its map", [&] {
            const auto active =
                *or_die(karvo::get_commit(repo, *or_die(karvo::get_active_commit(repo), "active")), "active commit");
            if (!karvo::walk_changes(repo, active.tree, true)) std::exit(1);
        });
        switch_phases.time("read target tree", [&] {
            const auto commit = *or_die(karvo::get_commit(repo, to), "commit");
            or_die(karvo::read_tree_records(objects, repo.workdir, commit.tree, target.trees, target.blobs), "tree");
        });
        karvo::switching::SwitchPlan plan;
        switch_phases.time(
            "plan", [&] { plan = karvo::switching::make_plan(repo, target, scan, karvo::load_ignore_rules(repo)); });
        switch_phases.time("check", [&] { or_die(karvo::switching::check_plan(repo, plan, target), "check"); });
        switch_phases.time("withdraw index entries",
                           [&] { or_die(karvo::switching::withdraw_index_entries(repo, plan), "withdraw"); });
        or_die(karvo::switch_commit(repo, to), "switch");
        // As the switch does: files it did not write keep the size and time the scan read, and the
        // written ones carry those of their writing (looked up here, untimed).
        const karvo::PathSet written(plan.writes.begin(), plan.writes.end());
        for (auto& [path, record] : target.blobs) {
            const auto seen = scan.blobs.find(path);
            if (written.contains(path)) {
                struct ::stat st {};
                if (::stat(path.c_str(), &st) == 0)
                    record.stamp = karvo::FileStamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim};
            } else if (seen != scan.blobs.end() && seen->second.hash == record.hash) {
                record.stamp = seen->second.stamp;
            }
        }
        switch_phases.time("rebuild index", [&] { or_die(karvo::rebuild_index(repo, target), "index"); });
    }
    switch_phases.print(("switch across " + std::to_string(changed) + " files").c_str());
}
