#pragma once
// Crash-safe whole-file writes: the bytes go to a temporary file in `temp_dir` (which must be on the
// same file system as the target) and are renamed over the target, so a reader or a crash sees the
// old file or the new one, never a truncated one.

#include <filesystem>
#include <string>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/paths.hpp"

namespace karvo {

struct AtomicWriteOptions {
    // Flush the file to stable storage before the rename (metadata files); object files skip it.
    bool durable = true;
};

// The prefix of the temporary files of metadata and object writes.
inline constexpr std::string_view kMetadataTempPrefix = paths::kMetadataTempPrefix;

// A file name unique to this process and call, for temporaries: "<prefix><pid>-<counter>".
std::string unique_temp_name(std::string_view prefix = kMetadataTempPrefix);

// Whether a name made by unique_temp_name with `prefix` names a process that is no longer running
// (or this one is not it): its file was left behind by a writer killed mid-write.
bool is_stale_temp_name(std::string_view name, std::string_view prefix);

// Removes `file` when its name is one unique_temp_name made with `prefix` for a writer that is no
// longer running. Whether it was removed (a file gone meanwhile is not); `Io` when it cannot be.
Result<bool> remove_if_stale_temp_file(const std::filesystem::path& file, std::string_view prefix);

// Removes the temporary files in `folder` (not below it) that a process which is no longer running
// left behind when it was killed mid-write; a running writer's files are left alone. Returns how many
// were removed; `Io` when the folder cannot be read or a file cannot be removed.
Result<std::size_t> remove_stale_temp_files(const std::filesystem::path& folder,
                                            std::string_view prefix = kMetadataTempPrefix);

// Writes `contents` as the whole of `target`. The temporary file lives in `temp_dir`.
Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             const std::filesystem::path& temp_dir, AtomicWriteOptions options = {});

// Writes `contents` as a new file `target`, which appears whole or not at all. When anything exists
// at `target` already (a file, a folder, a dangling link), nothing is written and the result is `Io`
// with EEXIST; of two callers racing for one name exactly one succeeds. The temporary file lives in
// `temp_dir` and is gone afterwards, whatever the outcome.
Status create_file_atomically(const std::filesystem::path& target, std::string_view contents,
                              const std::filesystem::path& temp_dir, AtomicWriteOptions options = {});

}  // namespace karvo
