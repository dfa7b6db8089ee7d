#pragma once
// Lock files: a commit and a switch each hold one in the metadata folder while they run. Only the
// file's existence counts; it is created exclusively so that of two takers exactly one wins.

#include <filesystem>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/paths.hpp"
#include "karvo/repository.hpp"

namespace karvo {

inline constexpr std::string_view kCommitLock = paths::kCommitLockName;
inline constexpr std::string_view kSwitchLock = paths::kSwitchLockName;

// An acquired lock; the file is removed when this ends, on every way out of the operation.
class [[nodiscard]] LockFile {
public:
    explicit LockFile(std::filesystem::path path) : path_(std::move(path)) {}
    LockFile(LockFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    LockFile& operator=(LockFile&&) = delete;
    LockFile(const LockFile&) = delete;
    ~LockFile();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// workdir/.karvo/<name>.lock
std::filesystem::path lock_path(const Repository& repo, std::string_view name);

// `LockfileAlreadyExists` with the path when anything is there already; `Io` otherwise.
Result<LockFile> acquire_lock(std::filesystem::path path);

bool lock_exists(const std::filesystem::path& path);

// Whether the "SWITCH" or the "COMMIT" lock file exists.
bool is_locked(const Repository& repo);

// Removes "SWITCH", then "COMMIT"; a missing file is no error. The first failure stops it. Then
// removes the temporary files that killed writers left in the metadata and objects folders and,
// when "SWITCH" was there, those of a killed switch in the work directory (a failure there is only
// logged). Last, under both locks, completes the journal of a rewrite that was killed part way
// (its error is returned; left for later, without error, when a lock was taken again meanwhile).
Status cleanup_lock_files(const Repository& repo);

}  // namespace karvo
