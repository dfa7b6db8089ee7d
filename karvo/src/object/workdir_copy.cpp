#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/atomic_file.hpp"
#include "karvo/diff.hpp"
#include "karvo/logging.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"

namespace karvo {
namespace {

constexpr std::string_view kLogTarget = "karvo::karvo_lib::object::blob";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the error a deferred write may surface at close.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Copies the whole of `from` to `to` (both at offset 0); errno on failure. The kernel copies without
// passing the bytes through user space where it can; other file systems take the read/write loop.
int copy_contents(int from, int to) {
    bool kernel_copy = true;
    char buffer[65536];
    while (true) {
        if (kernel_copy) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
            kernel_copy = false;  // nothing was copied by the failing call; go on from the same offsets
        }
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

}  // namespace

Status write_to_workdir(const ObjectRecord& record, const std::filesystem::path& objects_dir,
                        const std::filesystem::path& target) {
    KARVO_TRACE(kLogTarget, "write_to_workdir on {}", target.string());
    if (!record.hash) return {};
    auto object_file = object_path(objects_dir, *record.hash);
    if (!object_file) return std::unexpected(std::move(object_file.error()));

    FileDescriptor source(::open(object_file->c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return fail_io(errno);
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

    // Written beside the target and renamed over it, so a failed copy never leaves a truncated
    // user file where a whole one was.
    const std::filesystem::path temp = target.parent_path() / unique_temp_name(paths::kWorkdirTempPrefix);
    FileDescriptor copy(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (copy.get() < 0) return fail_io(errno);
    auto abandon = [&](int code) {
        ::unlink(temp.c_str());
        return fail_io(code);
    };
    if (const int code = copy_contents(source.get(), copy.get()); code != 0) return abandon(code);
    if (keep_mode && ::fchmod(copy.get(), mode) != 0) return abandon(errno);
    // Like the whole-file copy of other platforms, the copy carries the stored file's write time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source_stat.st_mtim};
    if (::futimens(copy.get(), times) != 0) return abandon(errno);
    if (copy.close() != 0) return abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
    return {};
}

}  // namespace karvo
