#include "karvo/lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/logging.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"
#include "rewrite/rewrite_journal.hpp"
#include "rewrite/rewrite_locks.hpp"
#include "switch/leftover_parts.hpp"
#include "utils/file_io.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::utils::lock";

Status remove_if_present(const std::filesystem::path& path) {
    if (!lock_exists(path)) return {};
    // unlink, not remove: a folder of that name is an error, as it would be on any platform.
    if (::unlink(path.c_str()) != 0) return fail_io(errno);
    return {};
}
}  // namespace

LockFile::~LockFile() {
    if (path_.empty()) return;
    if (::unlink(path_.c_str()) == 0) {
        KARVO_DEBUG(kTarget, "Removed lockfile: {}", path_.string());
    } else {
        const int code = errno;
        KARVO_ERROR(kTarget, "Failed to remove lockfile: {}", os_error_text(code));
    }
}

std::filesystem::path lock_path(const Repository& repo, std::string_view name) {
    return paths::lock_file_path(repo, name);
}

Result<LockFile> acquire_lock(std::filesystem::path path) {
    if (lock_exists(path)) return fail(ErrorCase::LockfileAlreadyExists, path.string());
    auto file = file_io::open_file(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file) {
        if (file.error().io_source() != nullptr && file.error().io_source()->code == EEXIST) {
            return fail(ErrorCase::LockfileAlreadyExists, path.string());
        }
        return pass_error(file);
    }
    // From here the file is ours: the LockFile removes it on every way out, a failed write included.
    LockFile lock(std::move(path));
    KARVO_TRY(file_io::write_all(file->get(), "1"));
    KARVO_TRY(file->close());
    KARVO_DEBUG(kTarget, "Created lockfile: {}", lock.path().string());
    return lock;
}

bool lock_exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_locked(const Repository& repo) {
    return lock_exists(lock_path(repo, kSwitchLock)) || lock_exists(lock_path(repo, kCommitLock));
}

namespace {

// A writer killed mid-write leaves its temporary file beside the metadata or the objects; clearing
// the stale locks is the moment to clear those too. Failing to is logged only: the locks are gone.
void remove_leftover_temp_files(const Repository& repo) {
    for (const auto& folder : {paths::metadata_temp_dir(repo), paths::objects_dir(repo)}) {
        auto removed = remove_stale_temp_files(folder);
        if (!removed) {
            KARVO_WARN(kTarget, "Failed to remove leftover temporary files in {}: {}", folder.string(),
                       removed.error().diagnostic());
        } else if (*removed > 0) {
            KARVO_INFO(kTarget, "Removed {} leftover temporary files in {}", *removed, folder.string());
        }
    }
}

// A switch killed mid-write left its temporary files beside the user's files; only a stale "SWITCH"
// lock says that one may have, which spares the walk of the whole work directory otherwise.
void remove_leftover_switch_parts(const Repository& repo) {
    auto removed = switching::remove_leftover_parts(repo);
    if (!removed) {
        KARVO_WARN(kTarget, "Failed to remove a killed switch's temporary files: {}", removed.error().diagnostic());
    } else if (*removed > 0) {
        KARVO_INFO(kTarget, "Removed {} temporary files of a killed switch", *removed);
    }
}

}  // namespace

Status cleanup_lock_files(const Repository& repo) {
    const bool switch_was_held = lock_exists(lock_path(repo, kSwitchLock));
    if (auto s = remove_if_present(lock_path(repo, kSwitchLock)); !s) return s;
    if (auto s = remove_if_present(lock_path(repo, kCommitLock)); !s) return s;
    remove_leftover_temp_files(repo);
    if (switch_was_held) remove_leftover_switch_parts(repo);
    // A rewrite killed after its journal was written is completed now, under its own locks. One that
    // took a lock since is running and leaves the journal to a later clean-up.
    if (!lock_exists(paths::rewrite_journal_path(repo))) return {};
    auto locks = rewrite::take_rewrite_locks(repo);
    if (!locks) {
        KARVO_WARN(kTarget, "A stopped rewrite is left for later: {}", locks.error().display());
        return {};
    }
    return rewrite::complete_pending_rewrite(repo);
}

}  // namespace karvo
