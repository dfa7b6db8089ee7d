/*
 * Builds repeatable trees of random files, times work against shell commands and reads the
 * process's own memory figures from Linux. A comparison takes a folder from scratch_dir, fills it
 * with generate_tree, times its own side with time_best and the peer with time_command, and hands
 * both to report. Shell commands go through run, which ends the program on failure, so a failed
 * peer never yields a time. The list of folders to remove and the header flag live in function
 * statics for the whole process.
 */
#include "support/bench_support.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {
// Only whole 8-byte words are random: a size of 100 gets 12 words, and its last 4 bytes stay zero.
void write_random(const std::filesystem::path& path, std::size_t size, std::mt19937_64& gen) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = gen();
        std::memcpy(&data[i], &v, 8);
    }
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}
}  // namespace

std::vector<std::filesystem::path> generate_tree(const std::filesystem::path& root, const TreeShape& shape) {
    std::mt19937_64 gen(shape.seed);
    std::uniform_int_distribution<std::size_t> small(100, 8192);
    std::uniform_int_distribution<std::size_t> large(30u << 20, 60u << 20);
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < shape.small_files; ++i) {
        // With 100 files per folder, file 2345 falls in folder 23 and becomes
        // d03/sub0023/file002345.dat.
        const std::size_t folder = i / shape.files_per_folder;
        const auto dir = root / fmt::format("d{:02}", folder % 20) / fmt::format("sub{:04}", folder);
        if (i % shape.files_per_folder == 0) std::filesystem::create_directories(dir);
        files.push_back(dir / fmt::format("file{:06}.dat", i));
        write_random(files.back(), small(gen), gen);
    }
    if (shape.large_files > 0) std::filesystem::create_directories(root / "large");
    for (std::size_t i = 0; i < shape.large_files; ++i) {
        files.push_back(root / "large" / fmt::format("drawing{:02}.bin", i));
        write_random(files.back(), large(gen), gen);
    }
    return files;
}

// A seed equal to the tree's would draw the same numbers again and give the first small file its
// old content.
void modify_files(const std::vector<std::filesystem::path>& files, std::size_t count, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_int_distribution<std::size_t> small(100, 8192);
    // Spreads the changes over the tree: 2,000 of 50,000 files means every 25th. The inner max
    // avoids dividing by zero, the outer one keeps the loop moving when count exceeds the files.
    const std::size_t step = std::max<std::size_t>(1, files.size() / std::max<std::size_t>(1, count));
    for (std::size_t i = 0, done = 0; i < files.size() && done < count; i += step, ++done) {
        write_random(files[i], small(gen), gen);
    }
}

double time_best(int repeat, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void run(const std::string& command) {
    // The braces make the redirection cover a whole chain of commands, not just the last; error
    // output stays visible.
    const std::string full = "{ " + command + " ; } >/dev/null";
    if (std::system(full.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
        std::exit(2);
    }
}

// The measured time includes starting the shell.
double time_command(int repeat, const std::string& prepare, const std::string& command) {
    return time_best(
        repeat,
        [&] {
            if (!prepare.empty()) run(prepare);
        },
        [&] { run(command); });
}

std::filesystem::path scratch_dir(const std::string& name) {
    const char* base = std::getenv("BENCH_DIR");
    auto dir = std::filesystem::path(base != nullptr ? base : "/tmp") / ("karvo-bench-" + name);
    run("rm -rf '" + dir.string() + "'");
    std::filesystem::create_directories(dir);
    static std::vector<std::filesystem::path> to_remove;
    // The static's initializer runs once, so one handler serves all folders. The list is
    // constructed before the handler is registered, so at exit the handler runs before the list is
    // destroyed.
    static const bool registered = [] {
        std::atexit([] {
            for (const auto& d : to_remove) {
                // With an error code remove_all does not throw on a file system error, so one
                // stubborn folder does not keep the others from removal.
                std::error_code ec;
                std::filesystem::remove_all(d, ec);
            }
        });
        return true;
    }();
    (void)registered;
    to_remove.push_back(dir);
    return dir;
}

void report(const std::string& name, double karvo_seconds, const std::string& peer, double peer_seconds) {
    static bool header = false;
    if (!header) {
        // The cores this process may run on (a taskset narrows them), not the machine's count.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const unsigned cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                   ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                   : std::thread::hardware_concurrency();
        std::printf("# cores: %u\n", cores);
        std::printf("%-44s %10s %-22s %10s %8s\n", "benchmark", "karvo_s", "peer", "peer_s", "ratio");
        header = true;
    }
    // A ratio below 1 means karvo was faster: 0.5 s against 2 s gives 0.25.
    std::printf("%-44s %10.3f %-22s %10.3f %8.2f\n", name.c_str(), karvo_seconds, peer.c_str(), peer_seconds,
                karvo_seconds / peer_seconds);
    std::fflush(stdout);
}

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    // statm counts pages: 25,600 pages of 4,096 bytes are 100 MB.
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Writing 5 makes the kernel lower the recorded peak to the present resident size; the temporary
// stream flushes as it closes.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this in kB, so 204800 becomes 200 MB; strtod skips the padding and
        // stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

long page_faults() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // A running total of faults served without disk reads, so callers subtract an earlier value.
    return usage.ru_minflt;
}

}  // namespace bench
