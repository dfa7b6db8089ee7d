#pragma once
// The library's one road to the POSIX calls that write, copy, read whole and flush files: a
// descriptor that closes itself, writes and copies that finish what they start, and the flushes.
// Every byte the library stores passes through here, so this is also where a test makes the disk
// fail (see `faults` below).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "karvo/error.hpp"

namespace karvo::file_io {

// Owns one open descriptor and closes it when it goes out of scope; a failure of that close is not
// seen, so a writer that must know closes it with close() first.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; `Io` when close reports a failure, which is where a write the kernel deferred
    // may surface. The descriptor is closed either way.
    Status close();
    // Gives the descriptor up without closing it.
    int release();

private:
    int fd_ = -1;
};

// Opens `path` (O_CLOEXEC is added), repeating an open that a signal interrupted; `Io` otherwise.
Result<OwnedFd> open_file(const std::filesystem::path& path, int flags, mode_t mode = 0);

// Writes every byte of `bytes` at the descriptor's position, going on after short and interrupted
// writes. On `Io` an unknown part of the bytes has reached the file.
Status write_all(int fd, std::string_view bytes);

// Appends the whole of `from`, read from its offset 0, to `to`, inside the kernel where the file
// systems allow and through a buffer elsewhere. On `Io` an unknown part has reached `to`.
Status copy_all(int from, int to);

// Reads from the descriptor's position to the end of the file. `expected_size` (the size fstat gave,
// or 0) sizes the first read; the result keeps `spare_capacity` bytes of capacity after its end.
Result<std::string> read_to_end(int fd, std::size_t expected_size, std::size_t spare_capacity = 0);

// Flushes the file's data (and what is needed to read it back) to stable storage.
Status sync_data(int fd);
// Flushes the whole file system that holds `folder`: one wait for many files written before it.
Status sync_file_system(const std::filesystem::path& folder);
// The same flush through the open folder `folder_fd`. A file system reports a failed write-back
// only to descriptors opened before it failed, so a caller that starts the write-back of its files
// early (start_write_back) opens the folder before writing the first of them: the flush then
// answers for every one.
Status sync_file_system(int folder_fd);
// Asks the kernel to start writing the file's dirty pages to the disk now, without waiting, so that
// a later flush finds less to wait for. Only a hint: nothing is reported, and a file system that
// does not take it simply writes later.
void start_write_back(int fd);
// Flushes the file system that holds the open folder `folder_fd` ahead of the flush that a reference
// waits for, so that one finds less to wait for; the write-back itself runs in the kernel's flusher.
// Not one of the seam's numbered calls (how many run depends on timing): while a fault is armed it
// is skipped, or fails with EIO when the fault is WriteBackError. `Io` when the file system reports
// lost writes.
Status write_back_file_system(int folder_fd);

// Test seam: from the moment it is armed, the process's writes, copies and flushes through this
// file are counted from 1, and the one numbered `nth` fails as `fault` says; flushes are counted but
// not carried out while it is armed. Production code never arms it; it costs one atomic load per
// call.
namespace faults {

enum class Fault {
    NoSpace,     // the nth call and every one after it fail with ENOSPC: a full disk stays full
    IoError,     // the nth call fails with EIO, the calls after it succeed
    ShortWrite,  // the first write or copy from the nth call on moves only part of its bytes
    // Every early write-back (write_back_file_system) fails with EIO; the numbered calls succeed.
    WriteBackError,
};

void arm(Fault fault, std::uint64_t nth);
void disarm();
// Whether the armed fault has struck since it was armed.
bool fired();

}  // namespace faults

}  // namespace karvo::file_io
