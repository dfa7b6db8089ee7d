#pragma once
// The binary index "index" of repositories made by earlier versions, read once to migrate it.
//
// Layout, all integers unsigned big-endian: a 4-byte header (not interpreted), then records up to
// the last 32 bytes, which hold the BLAKE3 digest of everything before them. A record:
//   creation_time 8 | last_write_time 8 (100 ns since 1601-01-01 UTC) | file_size 8 |
//   len 8 (path length + 65) | stage 1 | is_dir 1 | hash 32 | path (len - 65 bytes of UTF-8)

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/object_store.hpp"
#include "karvo/repository.hpp"

namespace karvo {

struct LegacyEntry {
    std::uint64_t creation_time = 0;  // read, not used
    std::uint64_t last_write_time = 0;
    std::uint64_t file_size = 0;
    std::uint64_t len = 0;
    std::uint8_t stage = 0;
    std::uint8_t is_dir = 0;
    ObjectId hash{};
    std::string path;

    bool operator==(const LegacyEntry&) const = default;
};

// Entry { creation_time: 1, last_write_time: 2, file_size: 3, len: 70, stage: 0, is_dir: 0, hash: [..], path: "a.txt" }
std::string diagnostic(const LegacyEntry& entry);
std::string diagnostic(const std::vector<LegacyEntry>& entries);

// Checks the trailing digest of a whole legacy file; returns the length of the part before it. A
// file shorter than the digest, or whose digest differs ("Index file corrupted"), is an error.
std::expected<std::size_t, IoError> verify_legacy_index(std::string_view file);

// Verifies and decodes the bytes of a whole legacy file, all or nothing: a record shorter than its
// fixed part, a path running past the end of the file or not UTF-8 fails the whole file.
std::expected<std::vector<LegacyEntry>, IoError> decode_legacy_index(std::string_view file);

// Reads ".karvo/index" of the work directory and decodes it as decode_legacy_index does.
std::expected<std::vector<LegacyEntry>, IoError> load_legacy_index(const Repository& repo);

}  // namespace karvo
