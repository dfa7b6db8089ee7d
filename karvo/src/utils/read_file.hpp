#pragma once
// Reading a small file whole: tree objects, rule files and other texts of the repository format.

#include <filesystem>
#include <string>

#include "karvo/error.hpp"

namespace karvo {

// The file's bytes; `Io` when it cannot be opened or read.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The file's bytes as UTF-8 text; `Io` when it cannot be read or is not valid UTF-8.
Result<std::string> read_file_utf8(const std::filesystem::path& path);

}  // namespace karvo
