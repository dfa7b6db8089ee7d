// Times the index file's reader and writer on a generated index of 50,000 entries (the size of the
// status-check target). Prints one line per step; run it from build/bench.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>

#include "karvo/index.hpp"
#include "karvo/paths.hpp"

namespace {

// Each entry follows from its number alone, so separate runs of the program measure the same data.
// Entry 151 is project/module_1/sub folder/file_151.dwg with a size of 6587; entry 150 is a
// directory of size 0.
std::vector<karvo::Entry> make_entries(std::size_t count) {
    std::vector<karvo::Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        karvo::Entry e;
        e.path = "project/module_" + std::to_string(i / 100) + "/sub folder/file_" + std::to_string(i) + ".dwg";
        e.is_dir = i % 50 == 0;
        e.size = e.is_dir ? 0 : 1000 + i * 37;
        e.mtime = karvo::IndexTime(std::chrono::nanoseconds(1'700'000'000'123'456'789LL + static_cast<long long>(i)));
        // Only the low byte of the sum is kept, so the hashes repeat every 256 entries.
        for (std::size_t b = 0; b < e.hash.size(); ++b) e.hash[b] = static_cast<std::uint8_t>((i * 31 + b * 7) & 0xFF);
        entries.push_back(std::move(e));
    }
    return entries;
}

// Objects local to the step are destroyed before the clock is read again, so their cleanup counts
// in the time.
template <typename F>
double median_ms(int runs, F&& step) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // Nine runs give index 4, the true middle; an even count would give the upper of the two
    // middle values. At least one run is needed.
    return times[times.size() / 2];
}

}  // namespace

int main() {
    constexpr std::size_t kEntries = 50'000;
    constexpr int kRuns = 9;
    const auto entries = make_entries(kEntries);

    std::string json;
    // The last run's text stays in `json` as input for the parsing below; a failed write leaves it
    // empty.
    const double write_ms = median_ms(kRuns, [&] { json = karvo::index_to_json(entries).value_or(""); });
    // Also serves as the success flag: it takes the entry count of the last parse, later steps
    // change it when something goes wrong, and the exit code compares it with kEntries.
    std::size_t parsed = 0;
    const double parse_ms = median_ms(kRuns, [&] {
        auto index = karvo::parse_index_json(json);
        parsed = index ? index->entries.size() : 0;
    });
    auto index = karvo::parse_index_json(json);
    const double map_ms = median_ms(kRuns, [&] {
        // Passed without a move, since every run and the file writing below need the same entries
        // again.
        auto map = karvo::entries_to_map(index->entries);
        parsed += map.size() == kEntries ? 0 : 1;
    });

    // The status check's path: the file read from disk, then its entries moved into the map.
    char folder_template[] = "/tmp/index_load_bench-XXXXXX";
    const karvo::Repository repo{{}, ::mkdtemp(folder_template)};
    std::filesystem::create_directories(karvo::paths::metadata_dir(repo));
    const double write_file_ms = median_ms(kRuns, [&] {
        if (!karvo::write_index_file(repo, *index)) parsed = 0;
    });
    const double load_ms = median_ms(kRuns, [&] {
        auto loaded = karvo::read_index_file(repo);
        if (!loaded) {
            parsed = 0;
            return;
        }
        // Each run reads its own index, so the entries can be given up here, unlike in the copying
        // step above.
        auto map = karvo::entries_to_map(std::move(loaded->entries));
        parsed += map.size() == kEntries ? 0 : 1;
    });
    std::filesystem::remove_all(repo.workdir);

    std::printf("index entries            %zu (%zu bytes of JSON)\n", kEntries, json.size());
    std::printf("index_to_json            %8.2f ms\n", write_ms);
    std::printf("parse_index_json         %8.2f ms\n", parse_ms);
    std::printf("entries_to_map (copy)    %8.2f ms\n", map_ms);
    std::printf("write_index_file         %8.2f ms\n", write_file_ms);
    std::printf("read_index_file + map    %8.2f ms\n", load_ms);
    return parsed == kEntries ? 0 : 1;
}
