/*
 * Computes object ids for content held in memory or read from an open file. Opening chooses by
 * type and size how a file will be read, and hash_input then feeds the hasher a header with the
 * kind and length, followed by the content. The length is hashed first, so it must be known before
 * the content is read, and both file cases compare it with the bytes that arrived. A HashInput
 * owns its descriptor and closes it when destroyed or assigned over.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "karvo/object_store.hpp"
#include "object/blake3_hasher.hpp"
#include "object/read_buffer.hpp"

namespace karvo {

HashInput HashInput::from_bytes(std::string bytes) {
    HashInput input;
    input.kind_ = Kind::Memory;
    input.bytes_ = std::move(bytes);
    return input;
}

HashInput::HashInput(HashInput&& other) noexcept
    : kind_(other.kind_),
      fd_(other.fd_),
      length_(other.length_),
      bytes_(std::move(other.bytes_)),
      position_(other.position_) {
    // Ownership has moved, so the source's destructor must not close the descriptor this object
    // now holds.
    other.fd_ = -1;
}

HashInput& HashInput::operator=(HashInput&& other) noexcept {
    if (this != &other) {
        release();
        kind_ = other.kind_;
        fd_ = other.fd_;
        length_ = other.length_;
        bytes_ = std::move(other.bytes_);
        position_ = other.position_;
        other.fd_ = -1;
    }
    return *this;
}

HashInput::~HashInput() { release(); }

void HashInput::release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// The caller's st is filled from the open descriptor, so it describes the very file that will be
// hashed even if the path is replaced meanwhile.
Result<HashInput> detail::open_input(const std::filesystem::path& path, struct ::stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail_io(errno);
    HashInput input;
    // Handed over before fstat, so that the error return below closes the descriptor through the
    // destructor.
    input.fd_ = fd;
    if (::fstat(fd, &st) != 0) return fail_io(errno);
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) >= kLargeFileThreshold) {
        input.kind_ = HashInput::Kind::LargeFile;
        input.length_ = static_cast<std::uint64_t>(st.st_size);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else {
        input.kind_ = HashInput::Kind::OpenFile;
    }
    return input;
}

Result<HashInput> open_input(const std::filesystem::path& path) {
    struct stat st {};
    return detail::open_input(path, st);
}

// For kind "blob" and the content "hello", the bytes hashed are "blob 5", a newline and then
// "hello".
Result<ObjectId> hash_input(HashInput& input, std::string_view kind) {
    detail::Blake3 hasher;
    switch (input.kind_) {
        case HashInput::Kind::Memory: {
            // Starting over lets the same input be hashed again with the same result.
            input.position_ = 0;
            const std::string header = object_header(kind, input.bytes_.size());
            hasher.update(header.data(), header.size());
            while (input.position_ < input.bytes_.size()) {
                const std::size_t n = std::min<std::size_t>(detail::kSliceSize, input.bytes_.size() - input.position_);
                hasher.update(input.bytes_.data() + input.position_, n);
                input.position_ += n;
            }
            return hasher.finish();
        }
        case HashInput::Kind::OpenFile: {
            // Seeking to the end gives the length for the header, and seeking back lets the read
            // start at the first byte. Input that cannot seek, such as a pipe, fails here.
            const off_t end = ::lseek(input.fd_, 0, SEEK_END);
            if (end < 0 || ::lseek(input.fd_, 0, SEEK_SET) < 0) return fail_io(errno);
            const std::string header = object_header(kind, static_cast<std::uint64_t>(end));
            hasher.update(header.data(), header.size());
            std::uint64_t total = 0;
            auto status = detail::read_all(input.fd_, 0, detail::kSliceSize, [&](const char* data, std::size_t n) {
                hasher.update(data, n);
                total += n;
                return Status{};
            });
            if (!status) return pass_error(status);
            // A file that grew or shrank since its length was taken would get an id whose header
            // contradicts its content, so it is refused.
            if (total != static_cast<std::uint64_t>(end)) return std::unexpected(detail::changed_while_read());
            return hasher.finish();
        }
        case HashInput::Kind::LargeFile: {
            const std::string header = object_header(kind, input.length_);
            hasher.update(header.data(), header.size());
            std::uint64_t total = 0;
            auto status =
                detail::read_all(input.fd_, header.size(), detail::kBlockSize, [&](const char* data, std::size_t n) {
                    hasher.update_parallel(data, n);
                    total += n;
                    return Status{};
                });
            if (!status) return pass_error(status);
            if (total != input.length_) return std::unexpected(detail::changed_while_read());
            return hasher.finish();
        }
    }
    return fail(ErrorCase::Unknown);
}

}  // namespace karvo
