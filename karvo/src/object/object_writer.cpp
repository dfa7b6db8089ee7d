#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/atomic_file.hpp"
#include "karvo/object_store.hpp"
#include "object/blake3_hasher.hpp"
#include "object/object_write_back.hpp"
#include "object/read_buffer.hpp"
#include "utils/file_io.hpp"

namespace karvo {
namespace {

// The mode of objects made from bytes in memory (trees, commits).
constexpr mode_t kObjectMode = 0644;

// The object of a user's file is readable by group and others only where the file itself was, so
// that the store never opens a private file to other users of the machine.
mode_t source_mode(const struct stat& st) { return 0600 | (st.st_mode & 0044); }

bool entry_exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The file an object is written to before it gets its name. Where the file system allows, it is an
// unnamed file (O_TMPFILE) that is linked under its final name once complete: no temporary name
// exists at all, and a crash leaves nothing behind. Elsewhere it is a named file beside the object
// subfolders, where no walk of the store looks, renamed into place.
class TempObjectFile {
public:
    TempObjectFile(std::filesystem::path objects_dir, mode_t mode)
        : objects_dir_(std::move(objects_dir)), mode_(mode) {}
    ~TempObjectFile() {
        if (!named_path_.empty() && !committed_) ::unlink(named_path_.c_str());
    }
    Status create() {
        fd_ = file_io::OwnedFd(::open(objects_dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_));
        if (fd_) return {};
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail_io(errno);
        named_path_ = objects_dir_ / unique_temp_name();
        auto named = file_io::open_file(named_path_, O_WRONLY | O_CREAT | O_EXCL, mode_);
        if (!named) {
            named_path_.clear();
            return pass_error(named);
        }
        fd_ = std::move(*named);
        return {};
    }
    int fd() const { return fd_.get(); }
    // Gives the finished file its name, creating the subfolder when missing. Anything that appeared
    // there meanwhile is the stored object: another writer of the same content. The disk is not
    // started on it from here: that would spend this thread's time on the block allocation, which
    // the flush before a reference names the object leaves to the kernel's flusher.
    Status commit(const std::filesystem::path& object_file) {
        if (publish(object_file)) return {};
        if (errno == EEXIST || entry_exists(object_file)) return {};
        if (errno != ENOENT) return fail_io(errno);
        std::error_code ec;
        std::filesystem::create_directories(object_file.parent_path(), ec);
        if (ec) return fail_io(ec);
        if (publish(object_file)) return {};
        if (errno == EEXIST || entry_exists(object_file)) return {};
        return fail_io(errno);
    }

private:
    bool publish(const std::filesystem::path& object_file) {
        if (named_path_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, object_file.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
        } else if (::rename(named_path_.c_str(), object_file.c_str()) != 0) {
            return false;
        }
        committed_ = true;
        return true;
    }

    std::filesystem::path objects_dir_;
    mode_t mode_;
    std::filesystem::path named_path_;
    file_io::OwnedFd fd_;
    bool committed_ = false;
};

// Creates the temporary file, creating the objects folder first when it is missing.
Status create_temp(TempObjectFile& temp, const std::filesystem::path& objects_dir) {
    if (temp.create()) return {};
    std::error_code ec;
    std::filesystem::create_directories(objects_dir, ec);
    if (ec) return fail_io(ec);
    return temp.create();
}

// Stores bytes that are already in memory at `object_file`, unless something is there already.
Status store_bytes(const char* data, std::size_t n, const std::filesystem::path& object_file, mode_t mode = kObjectMode,
                   detail::ObjectWriteBack* write_back = nullptr) {
    if (entry_exists(object_file)) return {};
    TempObjectFile temp(object_file.parent_path().parent_path(), mode);
    if (auto s = create_temp(temp, object_file.parent_path().parent_path()); !s) return s;
    if (auto s = file_io::write_all(temp.fd(), std::string_view(data, n)); !s) return s;
    if (auto s = temp.commit(object_file); !s) return s;
    if (write_back != nullptr) write_back->stored(n);
    return {};
}

}  // namespace

Status write_object(HashInput& input, const std::filesystem::path& object_file) {
    if (input.kind_ == HashInput::Kind::Memory) {
        input.position_ = input.bytes_.size();
        return store_bytes(input.bytes_.data(), input.bytes_.size(), object_file);
    }
    if (entry_exists(object_file)) return {};
    TempObjectFile temp(object_file.parent_path().parent_path(), kObjectMode);
    if (auto s = create_temp(temp, object_file.parent_path().parent_path()); !s) return s;
    if (auto s = file_io::copy_all(input.fd_, temp.fd()); !s) return s;
    return temp.commit(object_file);
}

namespace {

bool same_stamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec && a.st_ino == b.st_ino;
}

// Whether the file still has the metadata `before` that its read started with; checked after the
// last byte is read and before the object is named, so that a file written to meanwhile is read
// again rather than recorded with a time that belongs to other bytes.
Status still_as_read(int fd, const struct stat& before) {
    struct stat after {};
    if (::fstat(fd, &after) != 0) return fail_io(errno);
    if (!same_stamp(before, after)) return std::unexpected(detail::changed_while_read());
    return {};
}

// How much of a streamed file is written before the disk is asked to start on it.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

// One pass over a regular file: the bytes that are hashed are the bytes that are stored, so an
// object file always matches its id even when the user's file changes during the commit. A file
// that fits in one buffer is hashed first and written only when its object is missing; a larger
// one streams into a temporary file that is dropped when the object turns out to exist.
Result<HashedObject> store_regular_file(int fd, const struct stat& st, bool large, std::string_view kind,
                                        const std::filesystem::path& objects_dir, detail::ObjectWriteBack* write_back) {
    const auto length = static_cast<std::uint64_t>(st.st_size);
    const std::string header = object_header(kind, length);
    detail::Blake3 hasher;
    hasher.update(header.data(), header.size());
    auto feed = [&](const char* data, std::size_t n) {
        if (large)
            hasher.update_parallel(data, n);
        else
            hasher.update(data, n);
    };
    const FileStamp stamp{length, st.st_mtim};

    if (length + header.size() <= detail::kBlockSize) {
        Result<HashedObject> result = fail(ErrorCase::Unknown);
        std::uint64_t total = 0;
        auto store = [&](const char* data, std::size_t n) -> Status {
            feed(data, n);
            if (auto s = still_as_read(fd, st); !s) return s;
            const ObjectId id = hasher.finish();
            auto file = object_path(objects_dir, id_to_hex(id));
            if (!file) return pass_error(file);
            if (auto s = store_bytes(data, n, *file, source_mode(st), write_back); !s) return s;
            result = HashedObject{id, std::move(*file), stamp};
            return {};
        };
        // Read to the size the metadata gave: store() compares the metadata again before it names
        // anything, so a file that grew is read again without a read here to look for its end.
        auto status = detail::read_all(
            fd, 0, detail::kBlockSize,
            [&](const char* data, std::size_t n) -> Status {
                total += n;
                if (total != length) return std::unexpected(detail::changed_while_read());
                return store(data, n);
            },
            length);
        if (!status) return pass_error(status);
        if (total != length) return std::unexpected(detail::changed_while_read());
        if (length == 0) {
            if (auto s = store("", 0); !s) return pass_error(s);
        }
        return result;
    }

    TempObjectFile temp(objects_dir, source_mode(st));
    if (auto s = create_temp(temp, objects_dir); !s) return pass_error(s);
    std::uint64_t total = 0;
    std::uint64_t since_write_back = 0;
    auto status =
        detail::read_all(fd, header.size(), detail::kBlockSize, [&](const char* data, std::size_t n) -> Status {
            feed(data, n);
            total += n;
            if (auto s = file_io::write_all(temp.fd(), std::string_view(data, n)); !s) return s;
            // A large file goes to the disk while the rest of it is still read and hashed.
            if (write_back != nullptr) {
                write_back->stored(n);
                return {};
            }
            since_write_back += n;
            if (since_write_back >= kWriteBackStep) {
                file_io::start_write_back(temp.fd());
                since_write_back = 0;
            }
            return {};
        });
    if (!status) return pass_error(status);
    if (total != length) return std::unexpected(detail::changed_while_read());
    if (auto s = still_as_read(fd, st); !s) return pass_error(s);
    const ObjectId id = hasher.finish();
    auto file = object_path(objects_dir, id_to_hex(id));
    if (!file) return pass_error(file);
    if (auto s = temp.commit(*file); !s) return pass_error(s);
    return HashedObject{id, std::move(*file), stamp};
}

// A file that keeps changing is given up after this many reads.
constexpr int kReadAttempts = 3;

}  // namespace

Result<HashedObject> detail::hash_object(const std::filesystem::path& path, std::string_view kind, bool write,
                                         const std::filesystem::path& objects_dir, ObjectWriteBack* write_back) {
    struct stat st {};
    auto input = detail::open_input(path, st);
    if (!input) return pass_error(input);
    if (!write || !S_ISREG(st.st_mode)) {
        auto id = hash_input(*input, kind);
        if (!id) return pass_error(id);
        auto file = object_path(objects_dir, id_to_hex(*id));
        if (!file) return pass_error(file);
        if (write) {
            if (auto s = write_object(*input, *file); !s) return pass_error(s);
        }
        return HashedObject{*id, std::move(*file), FileStamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim}};
    }

    const bool large = input->kind_ == HashInput::Kind::LargeFile;
    for (int attempt = 1;; ++attempt) {
        auto stored = store_regular_file(input->fd_, st, large, kind, objects_dir, write_back);
        if (stored || attempt == kReadAttempts || !detail::is_changed_while_read(stored.error())) return stored;
        if (::fstat(input->fd_, &st) != 0) return fail_io(errno);
    }
}

Result<HashedObject> hash_object(const std::filesystem::path& path, std::string_view kind, bool write,
                                 const std::filesystem::path& objects_dir) {
    return detail::hash_object(path, kind, write, objects_dir, nullptr);
}

}  // namespace karvo
