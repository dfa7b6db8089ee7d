#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>

#include "base/logging.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/diff.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "object/blake3_hasher.hpp"
#include "object/damaged_object.hpp"
#include "object/read_buffer.hpp"
#include "utils/file_io.hpp"

namespace karvo {
namespace {

constexpr std::string_view kLogTarget = "karvo::karvo_lib::object::blob";

// Copies the whole object file `from` to `to` (both at offset 0), hashing what passes through: the
// copy is whole only when the bytes read hash to `id` and are as many as the object file held when
// it was opened. An object that is damaged or cut short is refused before its copy is named.
Status copy_checked(int from, std::uint64_t length, std::string_view id, int to) {
    detail::Blake3 hasher;
    const std::string header = object_header(kBlob, length);
    hasher.update(header.data(), header.size());
    std::uint64_t total = 0;
    auto status =
        detail::read_all(from, header.size(), detail::kBlockSize, [&](const char* data, std::size_t n) -> Status {
            if (n >= kLargeFileThreshold)
                hasher.update_parallel(data, n);
            else
                hasher.update(data, n);
            total += n;
            return file_io::write_all(to, std::string_view(data, n));
        });
    if (!status) return status;
    if (total != length || id_to_hex(hasher.finish()) != id) return std::unexpected(detail::damaged_object(id));
    return {};
}

// Moves the finished copy `temp` to `target`. An existing file is exchanged with the copy and then
// removed under the copy's reserved name, rather than renamed over: ext4 starts writing a file back
// at once when it is renamed over another one (auto_da_alloc), and removing a file whose write-back
// is under way waits for it, which made replacing a file several times dearer than creating one.
// At every moment the target holds either its old bytes or the copy's; a kill between the exchange
// and the removal leaves the old bytes under the reserved name, which the lock clean-up removes.
Status put_in_place(const std::filesystem::path& temp, const std::filesystem::path& target, bool target_exists) {
    if (target_exists) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            if (::unlink(temp.c_str()) == 0 || errno == ENOENT) return {};
            // What came back is not a file that can go (a folder put there meanwhile): give the
            // target back what it held.
            const int code = errno;
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
                KARVO_WARN(kLogTarget, "what {} held stays in {}, err: {}", target.string(), temp.string(),
                           os_error_text(errno));
            }
            return fail_io(code);
        }
        // A file system without the exchange, or a target removed meanwhile: a plain rename.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) return fail_io(errno);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail_io(errno);
    return {};
}

}  // namespace

Status write_to_workdir(const ObjectRecord& record, const std::filesystem::path& objects_dir,
                        const std::filesystem::path& target, FileStamp* written) {
    KARVO_TRACE(kLogTarget, "write_to_workdir on {}", target.string());
    if (!record.hash) return {};
    auto object_file = object_path(objects_dir, *record.hash);
    if (!object_file) return pass_error(object_file);

    auto opened = file_io::open_file(*object_file, O_RDONLY);
    if (!opened) return pass_error(opened);
    const file_io::OwnedFd source = std::move(*opened);
    struct stat source_stat {};
    if (::fstat(source.get(), &source_stat) != 0) return fail_io(errno);

    // A file being replaced keeps its permissions; a new one gets the usual ones for the user.
    mode_t mode = 0666;
    bool keep_mode = false;
    struct stat target_stat {};
    if (::lstat(target.c_str(), &target_stat) == 0 && S_ISREG(target_stat.st_mode)) {
        mode = target_stat.st_mode & 07777;
        keep_mode = true;
    }

    // Written beside the target and only then put in its place, so a failed copy never leaves a
    // truncated user file where a whole one was.
    const std::filesystem::path temp = target.parent_path() / unique_temp_name(paths::kWorkdirTempPrefix);
    auto created = file_io::open_file(temp, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!created) return pass_error(created);
    file_io::OwnedFd copy = std::move(*created);
    auto abandon = [&](int code) {
        ::unlink(temp.c_str());
        return fail_io(code);
    };
    if (auto copied =
            copy_checked(source.get(), static_cast<std::uint64_t>(source_stat.st_size), *record.hash, copy.get());
        !copied) {
        ::unlink(temp.c_str());
        return copied;
    }
    // The disk starts on the copy now, while the other files are written, so that the flush which
    // must come before the index vouches for them finds little left to wait for. A file put in place
    // by exchange is not started by the file system itself, and left to the final flush the whole
    // switch's bytes were written only then.
    file_io::start_write_back(copy.get());
    if (keep_mode && ::fchmod(copy.get(), mode) != 0) return abandon(errno);
    // Like the whole-file copy of other platforms, the copy carries the stored file's write time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source_stat.st_mtim};
    if (::futimens(copy.get(), times) != 0) return abandon(errno);
    struct stat copy_stat {};
    if (written != nullptr && ::fstat(copy.get(), &copy_stat) != 0) return abandon(errno);
    if (auto closed = copy.close(); !closed) {
        ::unlink(temp.c_str());
        return closed;
    }
    if (auto placed = put_in_place(temp, target, keep_mode); !placed) {
        ::unlink(temp.c_str());
        return placed;
    }
    if (written != nullptr) *written = FileStamp{static_cast<std::uint64_t>(copy_stat.st_size), copy_stat.st_mtim};
    return {};
}

}  // namespace karvo
