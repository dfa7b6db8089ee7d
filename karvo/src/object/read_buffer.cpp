#include "object/read_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>

namespace karvo::detail {
namespace {
char* thread_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    return buffer.get();
}
}  // namespace

Status read_all(int fd, std::size_t first_offset, std::size_t piece_size,
                const std::function<Status(const char*, std::size_t)>& sink) {
    char* buffer = thread_buffer();
    off_t offset = 0;
    std::size_t want = piece_size > first_offset ? piece_size - first_offset : piece_size;
    for (;;) {
        std::size_t filled = 0;
        while (filled < want) {
            const ssize_t n = ::pread(fd, buffer + filled, want - filled, offset + static_cast<off_t>(filled));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail_io(errno);
            }
            if (n == 0) break;
            filled += static_cast<std::size_t>(n);
        }
        if (filled > 0) {
            if (auto s = sink(buffer, filled); !s) return s;
        }
        if (filled < want) return {};
        offset += static_cast<off_t>(filled);
        want = piece_size;
    }
}

KarvoError changed_while_read() {
    return KarvoError::io(IoError::custom("Other", "file changed while it was being read"));
}

}  // namespace karvo::detail
