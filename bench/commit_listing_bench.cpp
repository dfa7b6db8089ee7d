// Listing the history (`get_commits`) of one line of 1,000, 10,000 and 100,000 commits. The cost
// should grow linearly: every listing reads and parses each reachable commit object once.
//
// Usage: commit_listing_bench [scratch folder]   (default: the system's temporary folder)
// Prints one line per size: the best and the median of five runs, and the time per commit.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "karvo/commit_graph.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"

namespace fs = std::filesystem;

namespace {

std::string id_of(std::uint64_t i) {
    std::uint64_t z = i + 0x9e3779b97f4a7c15ULL;  // splitmix64 spreads the ids over the 256 folders
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return fmt::format("{:016x}{:016x}{:016x}{:016x}", z, i, z, i);
}

// One line of history written straight into the store, as the program would write it; returns the
// newest id.
std::string write_chain(const fs::path& objects, std::size_t count) {
    const std::string tree(64, 'a');
    for (int folder = 0; folder < 256; ++folder) fs::create_directories(objects / fmt::format("{:02x}", folder));
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
        const std::string id = id_of(i);
        std::string text = "tree " + tree + "\n";
        if (i != 0) text += "parent " + id_of(i - 1) + "\n";
        text += fmt::format("time {}\nauthor bench\n\ncommit number {}\n", 1'700'000'000'000 + i, i);
        const fs::path file = objects / id.substr(0, 2) / id.substr(2);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            fmt::print(stderr, "cannot write {}\n", file.native());
            std::exit(1);
        }
        ::close(fd);
    });
    return id_of(count - 1);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path scratch_root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    constexpr int kRuns = 5;
    fmt::print("get_commits over one line of history ({} runs each)\n", kRuns);
    fmt::print("{:>9}  {:>10}  {:>10}  {:>12}\n", "commits", "best ms", "median ms", "us/commit");
    for (const std::size_t count : {std::size_t{1'000}, std::size_t{10'000}, std::size_t{100'000}}) {
        std::string pattern = (scratch_root / "karvo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            fmt::print(stderr, "cannot make a scratch folder in {}\n", scratch_root.native());
            return 1;
        }
        const karvo::Repository repo{{}, fs::path(pattern)};
        const std::string newest = write_chain(karvo::paths::objects_dir(repo), count);
        if (!karvo::update_reference(repo, karvo::RefType::LocalHead, "main", newest)) return 1;

        std::vector<double> millis;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const auto commits = karvo::get_commits(repo);
            const auto end = std::chrono::steady_clock::now();
            if (!commits || commits->size() != count) {
                fmt::print(stderr, "listing failed: {}\n", commits ? "wrong count" : commits.error().diagnostic());
                return 1;
            }
            millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(millis.begin(), millis.end());
        fmt::print("{:>9}  {:>10.1f}  {:>10.1f}  {:>12.2f}\n", count, millis.front(), millis[kRuns / 2],
                   millis.front() * 1000.0 / static_cast<double>(count));
        std::error_code ec;
        fs::remove_all(pattern, ec);
    }
    return 0;
}
