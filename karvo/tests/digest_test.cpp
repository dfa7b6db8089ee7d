#include <gtest/gtest.h>

#include <cstdio>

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
    for (std::string_view bytes : {std::string_view(""), std::string_view("abc"),
                                   std::string_view("D:\\work\\house"), std::string_view("/home/u/\xe9t\xc3\xa9"),
                                   std::string_view(large)}) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(blake3_hex(bytes), b3sum_of_bytes(bytes));
    }
    // The published digest of the empty input, so the tool itself is checked too.
    EXPECT_EQ(blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

}  // namespace
}  // namespace karvo
