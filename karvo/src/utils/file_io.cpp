#include "utils/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <utility>

namespace karvo::file_io {
namespace faults {
namespace {

std::atomic<bool> armed{false};
std::atomic<Fault> armed_fault{Fault::NoSpace};
std::atomic<std::uint64_t> armed_nth{0};
std::atomic<std::uint64_t> calls{0};
std::atomic<bool> struck{false};

}  // namespace

void arm(Fault fault, std::uint64_t nth) {
    armed = false;
    armed_fault = fault;
    armed_nth = nth;
    calls = 0;
    struck = false;
    armed = true;
}

void disarm() { armed = false; }

bool fired() { return struck; }

}  // namespace faults

namespace {

// What the seam makes of one call: fail it with `error`, or let it move only part of its bytes.
struct Verdict {
    int error = 0;
    bool shorten = false;
};

Verdict next_call(bool moves_bytes) {
    using faults::Fault;
    if (!faults::armed.load(std::memory_order_relaxed)) return {};
    const std::uint64_t number = faults::calls.fetch_add(1) + 1;
    const std::uint64_t nth = faults::armed_nth;
    if (number < nth) return {};
    switch (faults::armed_fault.load()) {
        case Fault::NoSpace: faults::struck = true; return {ENOSPC, false};
        case Fault::IoError:
            if (number != nth) return {};
            faults::struck = true;
            return {EIO, false};
        case Fault::ShortWrite:
            // The first write or copy from the nth call on; a flush cannot be short.
            if (!moves_bytes || faults::struck.exchange(true)) return {};
            return {0, true};
        case Fault::WriteBackError: return {};
    }
    return {};
}

ssize_t checked_write(int fd, const char* data, std::size_t n) {
    const Verdict verdict = next_call(true);
    if (verdict.error != 0) {
        errno = verdict.error;
        return -1;
    }
    if (verdict.shorten && n > 1) n /= 2;
    return ::write(fd, data, n);
}

ssize_t checked_copy(int from, loff_t* from_offset, int to, std::size_t n) {
    const Verdict verdict = next_call(true);
    if (verdict.error != 0) {
        errno = verdict.error;
        return -1;
    }
    if (verdict.shorten) n = 1;
    return ::copy_file_range(from, from_offset, to, nullptr, n, 0);
}

// Reasons for which copy_file_range cannot copy between these two files at all, which a copy
// through a buffer can.
bool copy_unsupported(int code) { return code == EXDEV || code == ENOSYS || code == EINVAL || code == EOPNOTSUPP; }

// Copies `from` from `offset` on through a buffer.
Status copy_through_buffer(int from, off_t offset, int to) {
    constexpr std::size_t kBufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
        const ssize_t n = ::pread(from, buffer.get(), kBufferSize, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_io(errno);
        }
        if (n == 0) return {};
        if (auto s = write_all(to, std::string_view(buffer.get(), static_cast<std::size_t>(n))); !s) return s;
        offset += n;
    }
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

Status OwnedFd::close() {
    const int result = ::close(release());
    if (result != 0) return fail_io(errno);
    return {};
}

int OwnedFd::release() { return std::exchange(fd_, -1); }

Result<OwnedFd> open_file(const std::filesystem::path& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail_io(errno);
    return OwnedFd(fd);
}

Status write_all(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = checked_write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_io(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

Status copy_all(int from, int to) {
    loff_t offset = 0;
    for (;;) {
        const ssize_t n = checked_copy(from, &offset, to, std::size_t{1} << 30);
        if (n == 0) return {};
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // Only a copy that has not begun may change its way: what was copied is not known otherwise.
        if (!copy_unsupported(errno) || offset != 0) return fail_io(errno);
        return copy_through_buffer(from, 0, to);
    }
}

Result<std::string> read_to_end(int fd, std::size_t expected_size, std::size_t spare_capacity) {
    // Read straight into the result; +1 sees the end without a regrow, which happens only when the
    // file grew since its size was taken.
    const std::size_t first = expected_size > 0 ? expected_size + 1 : 8192;
    std::string bytes(first + spare_capacity, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_io(errno);
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    bytes.resize(length);
    if (bytes.capacity() < length + spare_capacity) bytes.reserve(length + spare_capacity);
    return bytes;
}

// While a fault is armed, flushes are counted but not carried out: what a fault test measures is
// what the process makes of a failure, and a flush per case would make it wait on the disk.
bool flush_skipped() { return faults::armed.load(std::memory_order_relaxed); }

Status sync_data(int fd) {
    if (const Verdict verdict = next_call(false); verdict.error != 0) return fail_io(verdict.error);
    if (flush_skipped()) return {};
    if (::fdatasync(fd) != 0) return fail_io(errno);
    return {};
}

void start_write_back(int fd) {
    if (flush_skipped()) return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

Status write_back_file_system(int folder_fd) {
    if (faults::armed.load(std::memory_order_relaxed)) {
        if (faults::armed_fault.load() != faults::Fault::WriteBackError) return {};
        faults::struck = true;
        return fail_io(EIO);
    }
    if (::syncfs(folder_fd) != 0) return fail_io(errno);
    return {};
}

Status sync_file_system(const std::filesystem::path& folder) {
    auto fd = open_file(folder, O_RDONLY | O_DIRECTORY);
    if (!fd) return pass_error(fd);
    return sync_file_system(fd->get());
}

Status sync_file_system(int folder_fd) {
    if (const Verdict verdict = next_call(false); verdict.error != 0) return fail_io(verdict.error);
    if (flush_skipped()) return {};
    if (::syncfs(folder_fd) != 0) return fail_io(errno);
    return {};
}

}  // namespace karvo::file_io
