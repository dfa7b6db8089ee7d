#pragma once
// Whole-file reads for metadata and configuration files.

#include <filesystem>
#include <string>

#include "karvo/error.hpp"

namespace karvo {

// The file's bytes; `Io` when it cannot be opened or read (a folder included). The result's
// capacity leaves at least `spare_capacity` bytes after its end (for parsers that read ahead).
Result<std::string> read_whole_file(const std::filesystem::path& path, std::size_t spare_capacity = 0);

// The file's bytes, which must be UTF-8; otherwise `Io` of kind "InvalidData".
Result<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace karvo
