#include "utils/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/text.hpp"

namespace karvo {

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail_io(errno);
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail_io(code);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

Result<std::string> read_file_utf8(const std::filesystem::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return bytes;
    if (!text::is_valid_utf8(*bytes)) {
        return fail(KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")));
    }
    return bytes;
}

}  // namespace karvo
