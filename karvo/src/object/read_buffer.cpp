#include "object/read_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace karvo::detail {
namespace {
// Buffers are lent to one read at a time and kept for the thread's next read. A read that starts on
// this thread while another is still using its buffer (work nested on a waiting thread) gets a
// buffer of its own, never the one in use.
class BufferLease {
public:
    BufferLease() {
        if (spare().empty()) {
            buffer_.reset(new char[kBlockSize]);
        } else {
            buffer_ = std::move(spare().back());
            spare().pop_back();
        }
    }
    ~BufferLease() { spare().push_back(std::move(buffer_)); }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    char* get() const { return buffer_.get(); }

private:
    static std::vector<std::unique_ptr<char[]>>& spare() {
        thread_local std::vector<std::unique_ptr<char[]>> buffers;
        return buffers;
    }
    std::unique_ptr<char[]> buffer_;
};
}  // namespace

Status read_all(int fd, std::size_t first_offset, std::size_t piece_size,
                const std::function<Status(const char*, std::size_t)>& sink, std::optional<std::uint64_t> known_size) {
    const BufferLease lease;
    char* buffer = lease.get();
    off_t offset = 0;
    std::size_t filled = 0;
    const auto at_known_size = [&] { return known_size && static_cast<std::uint64_t>(offset) + filled == *known_size; };
    std::size_t want = piece_size > first_offset ? piece_size - first_offset : piece_size;
    for (;;) {
        filled = 0;
        while (filled < want) {
            const ssize_t n = ::pread(fd, buffer + filled, want - filled, offset + static_cast<off_t>(filled));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail_io(errno);
            }
            if (n == 0) break;
            filled += static_cast<std::size_t>(n);
            if (at_known_size()) break;
        }
        if (filled > 0) {
            if (auto s = sink(buffer, filled); !s) return s;
        }
        if (filled < want || at_known_size()) return {};
        offset += static_cast<off_t>(filled);
        want = piece_size;
    }
}

namespace {
constexpr std::string_view kChangedText = "file changed while it was being read";
}

KarvoError changed_while_read() { return KarvoError::io(IoError::custom("Other", std::string(kChangedText))); }

bool is_changed_while_read(const KarvoError& error) {
    const IoError* io = error.io_source();
    return io != nullptr && io->code == 0 && io->kind == "Other" && io->message == kChangedText;
}

}  // namespace karvo::detail
