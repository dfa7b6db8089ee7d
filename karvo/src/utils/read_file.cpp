/*
 * Reads a file whole through file_io, with a UTF-8 check on top for callers that need text.
 */
#include "utils/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/text.hpp"
#include "utils/file_io.hpp"

namespace karvo {

Result<std::string> read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    auto file = file_io::open_file(path, O_RDONLY);
    if (!file) return pass_error(file);
    struct ::stat st {};
    std::size_t size = 0;
    // Only a regular file's positive size is passed on. A pipe, a file reporting 0 or a failed
    // fstat leaves 0, and the read still goes ahead.
    if (::fstat(file->get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size = static_cast<std::size_t>(st.st_size);
    }
    return file_io::read_to_end(file->get(), size, spare_capacity);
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
