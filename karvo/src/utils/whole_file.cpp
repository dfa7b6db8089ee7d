/*
 * Reads a file into a string through its own descriptor, optionally checking it as UTF-8; system
 * failures come back as errno-based errors.
 */
#include "utils/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/text.hpp"

namespace karvo {

bool can_read_metadata(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail_io(errno);
    struct stat st {};
    std::string bytes;
    // The size only saves reallocations. The loop reads until end of file, so a file that grows or
    // reports 0 still comes back whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any byte arrived; nothing is lost by asking
            // again.
            if (errno == EINTR) continue;
            // Saved first, since close may overwrite errno.
            const int code = errno;
            ::close(fd);
            return fail_io(code);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

Result<std::string> read_utf8_file(const std::filesystem::path& path) {
    auto bytes = read_whole_file(path);
    // A failed read skips the check and is returned as it is.
    if (bytes && !text::is_valid_utf8(*bytes)) {
        return fail(KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")));
    }
    return bytes;
}

}  // namespace karvo
