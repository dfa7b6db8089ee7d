#pragma once
// The existence test of the repository formats: a file "exists" when its metadata can be read.

#include <filesystem>

namespace karvo {

// Whether the metadata of `path` can be read, links followed.
bool can_read_metadata(const std::filesystem::path& path);

}  // namespace karvo
