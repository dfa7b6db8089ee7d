#pragma once
// What every fuzz target shares: the input as text (whole or as NUL-separated parts), and a check that stops the run
// with a message (libFuzzer then keeps the input as a crash file) when a property of the parser does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace karvo::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input between NUL bytes, so one input can hold a pattern and the paths to match.
inline std::vector<std::string_view> split_at_nul(std::string_view input) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto nul = input.find('\0');
        parts.push_back(input.substr(0, nul));
        if (nul == std::string_view::npos) return parts;
        input.remove_prefix(nul + 1);
    }
}

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace karvo::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::karvo::fuzz::property_failed(#condition, __FILE__, __LINE__))
