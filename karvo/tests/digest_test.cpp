#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "karvo/digest.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

// b3sum over a file holding exactly the bytes: an independent BLAKE3.
std::string b3sum_of_bytes(std::string_view bytes) {
    test::TempDir dir;
    test::write_file(dir / "bytes", bytes);
    const std::string command = "b3sum --no-names '" + (dir / "bytes").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char line[128] = {};
    const char* got = std::fgets(line, sizeof line, pipe);
    ::pclose(pipe);
    return got == nullptr ? "" : std::string(line).substr(0, 64);
}

TEST(Blake3Hex, MatchesAnIndependentBlake3WithoutAnyHeader) {
    const std::string large(100000, 'x');  // spans many chunks
    for (std::string_view bytes : {std::string_view(""), std::string_view("abc"), std::string_view("D:\\work\\house"),
                                   std::string_view("/home/u/\xe9t\xc3\xa9"), std::string_view(large)}) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(blake3_hex(bytes), b3sum_of_bytes(bytes));
    }
    // The published digest of the empty input, so the tool itself is checked too.
    EXPECT_EQ(blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

// Makes the first digests of this process on several threads at the same moment; exits with 0 when
// they all agree.
[[noreturn]] void make_first_digests_at_once() {
    constexpr int kThreads = 8;
    const std::string bytes(100000, 'x');
    std::latch start(kThreads);
    std::array<std::string, kThreads> digests;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            digests[i] = blake3_hex(bytes);
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string again = blake3_hex(bytes);
    std::exit(std::ranges::all_of(digests, [&](const std::string& d) { return d == again; }) ? 0 : 1);
}

// The processor's features are detected by the first digest of a process. Threads that make their
// first digests at the same moment must agree on them and must not race on that detection (under
// ThreadSanitizer a race ends the child with the sanitizer's exit code).
TEST(Blake3Hex, TheFirstDigestsOfAProcessMayBeMadeOnManyThreadsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process that has hashed nothing yet
    EXPECT_EXIT(make_first_digests_at_once(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace karvo
