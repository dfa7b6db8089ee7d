// Deleting one commit (its descendants rebased, then the garbage collection) in one line of 100,
// 1,000 and 10,000 commits. The cost should grow linearly with the history: the graph is loaded
// once, every rewritten commit costs the same, and the collection reads each distinct tree once.
//
// Usage: rewrite_bench [commits...]   (default 100 1000 10000; scratch under $BENCH_DIR, default
// /tmp, whose own trash folder the collection fills)
// Prints, per size and position of the deleted commit (the newest but one, the middle, the first),
// the best of three runs and the time per commit of the history.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/env.hpp"
#include "karvo/commit.hpp"
#include "karvo/head.hpp"
#include "karvo/marks.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/tree.hpp"
#include "support/bench_support.hpp"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    fmt::print(stderr, "{}\n", what);
    std::exit(1);
}

template <typename T>
T must(karvo::Result<T> result, const char* what) {
    if (!result) die(fmt::format("{}: {}", what, result.error().diagnostic()));
    return std::move(*result);
}
void must(const karvo::Status& status, const char* what) {
    if (!status) die(fmt::format("{}: {}", what, status.error().diagnostic()));
}

constexpr std::size_t kFolders = 4;
constexpr std::size_t kFilesPerFolder = 5;

// One line of `count` commits over a work directory of 4 folders of 5 files; each commit gives one
// file new content, so each has a root tree, a folder tree and a file of its own. Returns the ids,
// oldest first. "main" is the head at the newest, which is active.
std::vector<std::string> write_history(const karvo::Repository& repo, std::size_t count) {
    const fs::path objects = karvo::paths::objects_dir(repo);
    fs::create_directories(objects);
    must(karvo::init_marks(repo), "init_marks");
    karvo::TreeMap tree;
    const std::string root = repo.workdir.native();
    tree.trees[root] = karvo::ObjectRecord{repo.workdir.filename().native(), std::nullopt};
    std::vector<std::string> files;
    for (std::size_t f = 0; f < kFolders; ++f) {
        const std::string folder = karvo::tree_child_path(root, fmt::format("folder{}", f));
        fs::create_directories(folder);
        tree.children[root].insert(folder);
        tree.trees[folder] = karvo::ObjectRecord{fmt::format("folder{}", f), std::nullopt};
        for (std::size_t i = 0; i < kFilesPerFolder; ++i) {
            const std::string name = fmt::format("file{}.txt", i);
            const std::string path = karvo::tree_child_path(folder, name);
            if (!std::ofstream(path)) die("cannot write " + path);  // only its kind on disk counts
            tree.children[folder].insert(path);
            tree.blobs[path] = karvo::ObjectRecord{name, std::nullopt};
            files.push_back(path);
        }
    }
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // The first commit fills every file; later ones change one file each.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (n != 0 && i != n % files.size()) continue;
            auto input = karvo::HashInput::from_bytes(fmt::format("content of file {} in commit {}\n", i, n));
            const std::string id = karvo::id_to_hex(must(karvo::hash_input(input, karvo::kBlob), "hash_input"));
            must(karvo::write_object(input, must(karvo::object_path(objects, id), "object_path")), "write_object");
            tree.blobs[files[i]].hash = id;
        }
        must(karvo::write_trees(tree, objects), "write_trees");
        std::vector<std::string> parents;
        if (!ids.empty()) parents.push_back(ids.back());
        const karvo::CommitTime time{std::chrono::milliseconds{1'700'000'000'000 + static_cast<std::int64_t>(n)}};
        ids.push_back(must(karvo::Commit::hash_object(tree.trees[root].hash.value_or(""), parents, time, "bench",
                                                      fmt::format("commit {}", n), objects, true),
                           "Commit::hash_object")
                          .hash);
    }
    must(karvo::update_reference(repo, karvo::RefType::LocalHead, "main", ids.back()), "update_reference");
    must(karvo::set_head(repo, "main"), "set_head");
    must(karvo::write_active_commit(repo, ids.back()), "write_active_commit");
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {100, 1'000, 10'000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
    }
    const fs::path scratch = bench::scratch_dir("rewrite");
    // The collection moves objects to the trash; keep it in the scratch folder. GLib reads these
    // once, at its first use, which is later than this.
    karvo::env::set("HOME", scratch.string());
    karvo::env::set("XDG_DATA_HOME", (scratch / "data").string());

    constexpr int kRuns = 3;
    fmt::print("delete_commit in one line of history, garbage collection included (best of {})\n", kRuns);
    fmt::print("{:>8}  {:>8}  {:>10}  {:>10}\n", "commits", "deleted", "best ms", "us/commit");
    for (const std::size_t count : sizes) {
        if (count < 2) die("a history needs at least two commits");
        const fs::path model = scratch / fmt::format("model-{}", count);
        fs::create_directories(model);
        const std::vector<std::string> ids = write_history(karvo::Repository{{}, model}, count);
        struct Position {
            const char* name;
            std::size_t index;
        };
        // The newest commit is the active one, which the interface never deletes; the one below it
        // leaves one commit to rebase, so its time is mostly the collection's.
        for (const Position position :
             {Position{"second", count - 2}, Position{"middle", count / 2}, Position{"first", 0}}) {
            std::vector<double> millis;
            for (int run = 0; run < kRuns; ++run) {
                const fs::path work = scratch / "work";
                fs::remove_all(work);
                fs::copy(model, work, fs::copy_options::recursive);
                const karvo::Repository repo{{}, work};
                const auto start = std::chrono::steady_clock::now();
                must(karvo::delete_commit(repo, ids[position.index]), "delete_commit");
                const auto end = std::chrono::steady_clock::now();
                millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            std::sort(millis.begin(), millis.end());
            fmt::print("{:>8}  {:>8}  {:>10.1f}  {:>10.2f}\n", count, position.name, millis.front(),
                       millis.front() * 1000.0 / static_cast<double>(count));
        }
        fs::remove_all(model);
    }
    return 0;
}
