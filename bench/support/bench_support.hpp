#pragma once
// Shared pieces of the benchmark programs: generated trees, timing, running a peer command, and
// the one output format (name, karvo seconds, peer seconds, ratio).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct TreeShape {
    std::size_t small_files = 50000;     // 0.1-8 KB each
    std::size_t files_per_folder = 100;  // spread over nested folders
    std::size_t large_files = 0;         // 30-60 MB each
    unsigned seed = 1;
};

// Fills `root` with files of random content; returns every file's path.
std::vector<std::filesystem::path> generate_tree(const std::filesystem::path& root, const TreeShape& shape);

// Rewrites `count` of the given files with new random content of the same size range.
void modify_files(const std::vector<std::filesystem::path>& files, std::size_t count, unsigned seed);

// Seconds taken by `work`: the best of `repeat` runs, each after `prepare` (untimed).
double time_best(int repeat, const std::function<void()>& prepare, const std::function<void()>& work);

// Runs a shell command (exits the program when it fails); its output goes to /dev/null.
void run(const std::string& command);
double time_command(int repeat, const std::string& prepare, const std::string& command);

// A scratch folder under $BENCH_DIR (default /tmp), emptied when the program ends.
std::filesystem::path scratch_dir(const std::string& name);

// Prints "name  karvo  peer  ratio" with a header on the first call; also the core count once.
void report(const std::string& name, double karvo_seconds, const std::string& peer, double peer_seconds);

// This process's resident memory now, and its peak since the last reset_peak_resident, in MB.
double resident_mb();
void reset_peak_resident();
double peak_resident_mb();

// Pages this process has touched for the first time since it had them mapped, so far: in a virtual
// machine each can cost microseconds of its own.
long page_faults();

}  // namespace bench
