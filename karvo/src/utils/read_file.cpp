#include "utils/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/text.hpp"

namespace karvo {

Result<std::string> read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail_io(errno);
    struct ::stat st {};
    std::size_t capacity = 8192;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        capacity = static_cast<std::size_t>(st.st_size) + 1;  // +1 sees the end without a regrow
    }
    capacity += spare_capacity;
    // Read straight into the result; it grows only when the file grew since fstat.
    std::string bytes(capacity, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail_io(code);
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(length);
    if (bytes.capacity() < length + spare_capacity) bytes.reserve(length + spare_capacity);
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
