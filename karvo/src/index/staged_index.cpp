#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "index/index_json.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/index.hpp"
#include "utils/file_io.hpp"

namespace karvo {

StagedIndex::StagedIndex(Index index, std::filesystem::path temp, std::filesystem::path target, int fd)
    : index_(std::move(index)), temp_(std::move(temp)), target_(std::move(target)), fd_(fd) {}

StagedIndex::StagedIndex(StagedIndex&& other) noexcept
    : index_(std::move(other.index_)),
      temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      fd_(std::exchange(other.fd_, -1)) {
    other.temp_.clear();
}

StagedIndex::~StagedIndex() { drop(); }

void StagedIndex::drop() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Result<StagedIndex> StagedIndex::write(Index index, const std::filesystem::path& target,
                                       const std::filesystem::path& temp_dir) {
    const std::filesystem::path temp = temp_dir / unique_temp_name();
    auto file = file_io::open_file(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file) return pass_error(file);
    StagedIndex staged(std::move(index), temp, target, file->release());
    // The text is written piece by piece as it is made: joined first, a large index would be held
    // twice at the commit's peak.
    const int fd = staged.fd_;
    auto written =
        write_index_json(staged.index_.entries, [fd](std::string_view piece) { return file_io::write_all(fd, piece); });
    if (!written) return pass_error(written);
    // The flush that follows finds the disk already busy with it: one large file costs this thread
    // little to start, unlike thousands of small ones.
    file_io::start_write_back(staged.fd_);
    return staged;
}

Status StagedIndex::sync() { return file_io::sync_data(fd_); }

Status StagedIndex::put_in_place() {
    // A write the kernel deferred can still fail at the close: then the file is not the index.
    file_io::OwnedFd file(std::exchange(fd_, -1));
    Status placed = file.close();
    if (placed && ::rename(temp_.c_str(), target_.c_str()) != 0) placed = fail_io(errno);
    if (placed) temp_.clear();
    drop();
    return placed;
}

}  // namespace karvo
