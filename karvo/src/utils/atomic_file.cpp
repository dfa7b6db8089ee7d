#include "karvo/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace karvo {
namespace {

// Writes the whole temporary file; on failure it is removed again.
Status write_temp_file(const std::filesystem::path& temp, std::string_view contents, AtomicWriteOptions options) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail_io(errno);
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail_io(code);
    };
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (options.durable && ::fdatasync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail_io(code);
    }
    return {};
}

}  // namespace

std::string unique_temp_name() {
    static std::atomic<unsigned long long> counter{0};
    return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             const std::filesystem::path& temp_dir, AtomicWriteOptions options) {
    const std::filesystem::path temp = temp_dir / unique_temp_name();
    if (auto written = write_temp_file(temp, contents, options); !written) return written;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail_io(code);
    }
    return {};
}

Status create_file_atomically(const std::filesystem::path& target, std::string_view contents,
                              const std::filesystem::path& temp_dir, AtomicWriteOptions options) {
    const std::filesystem::path temp = temp_dir / unique_temp_name();
    if (auto written = write_temp_file(temp, contents, options); !written) return written;
    // link() never replaces an existing name, so the complete file is published exclusively.
    const int linked = ::link(temp.c_str(), target.c_str());
    const int code = errno;
    ::unlink(temp.c_str());
    if (linked != 0) return fail_io(code);
    return {};
}

}  // namespace karvo
