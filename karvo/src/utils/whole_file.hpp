#pragma once
// Reading a small file whole, as the metadata and commit readers do.

#include <filesystem>
#include <string>

#include "karvo/error.hpp"

namespace karvo {

// Whether the metadata of `path` can be read (links followed): the existence test of the formats.
bool can_read_metadata(const std::filesystem::path& path);

// The file's bytes; `Io` when it cannot be opened or read.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// The file's text; `Io` as above, and `Io` (kind InvalidData) when it is not valid UTF-8.
Result<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace karvo
