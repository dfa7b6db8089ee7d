#pragma once
// Reading a file whole: tree objects, rule files, the index and other texts of the repository format.

#include <filesystem>
#include <string>

#include "karvo/error.hpp"

namespace karvo {

// The file's bytes; `Io` when it cannot be opened or read (a folder included). The result's
// capacity leaves at least `spare_capacity` bytes after its end, for parsers that read ahead.
Result<std::string> read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity = 0);

// The file's bytes as UTF-8 text; `Io` when it cannot be read or is not valid UTF-8.
Result<std::string> read_file_utf8(const std::filesystem::path& path);

}  // namespace karvo
