#pragma once
// An opened repository: the library's configuration and the work directory exactly as the caller
// gave it. It holds no open file, no lock and no cache.

#include <filesystem>
#include <optional>
#include <string>

#include "karvo/error.hpp"

namespace karvo {

struct Config {
    std::optional<std::filesystem::path> log_dir;  // read, never used
    bool operator==(const Config&) const = default;
};

struct Repository {
    Config config;
    std::filesystem::path workdir;  // never made absolute or normalised
    bool operator==(const Repository&) const = default;
};

}  // namespace karvo
