#pragma once
// Content-addressed objects: ids, the sources an object's bytes are read from, and the operations
// that hash and store one object or many files in parallel.
//
// Durability: an object file appears under its name whole or not at all, but the writers do not
// wait for the disk. Whoever is about to write a reference, "KARVOHEAD" or "KARVOACTCMT" naming an
// object stored since the last flush calls flush_objects first, so that after a crash nothing names
// an object (or a folder entry of one) that the disk never received.

#include <sys/stat.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/file_stamp.hpp"

namespace karvo {

// The 32-byte BLAKE3 digest of the object header followed by the content.
using ObjectId = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kBlob = "blob";
inline constexpr std::string_view kTree = "tree";
inline constexpr std::string_view kCommit = "commit";

// Regular files of this size or more are hashed in parallel.
inline constexpr std::uint64_t kLargeFileThreshold = 16384;

// 64 lower-case hexadecimal digits.
std::string id_to_hex(const ObjectId& id);

// "kind SP length LF".
std::string object_header(std::string_view kind, std::uint64_t length);

struct HashedObject {
    ObjectId id;
    std::filesystem::path object_file;
    FileStamp stamp;
};

class HashInput;

namespace detail {
class ObjectWriteBack;
// open_input (below), also giving the metadata it read when it opened the file.
Result<HashInput> open_input(const std::filesystem::path& path, struct ::stat& st);
// hash_object (below) counting what it stores in `write_back`, when not null, instead of starting the
// disk on each object from the storing thread: the library's own, for runs of many stores.
Result<HashedObject> hash_object(const std::filesystem::path& path, std::string_view kind, bool write,
                                 const std::filesystem::path& objects_dir, ObjectWriteBack* write_back);
}  // namespace detail

// The source of one object's bytes, with a read position: a large regular file (hashed in parallel
// blocks), any other open file, or bytes in memory. Owns what it opened and releases it when
// destroyed. Large files are read rather than memory-mapped: a mapping of a file that another
// program truncates meanwhile would kill the process with SIGBUS.
class HashInput {
public:
    enum class Kind { LargeFile, OpenFile, Memory };

    static HashInput from_bytes(std::string bytes);
    HashInput(HashInput&&) noexcept;
    HashInput& operator=(HashInput&&) noexcept;
    ~HashInput();

    Kind kind() const { return kind_; }

private:
    friend Result<HashInput> detail::open_input(const std::filesystem::path& path, struct ::stat& st);
    friend Result<ObjectId> hash_input(HashInput& input, std::string_view kind);
    friend Status write_object(HashInput& input, const std::filesystem::path& object_file);
    friend Result<HashedObject> hash_object(const std::filesystem::path& path, std::string_view kind, bool write,
                                            const std::filesystem::path& objects_dir);
    friend Result<HashedObject> detail::hash_object(const std::filesystem::path& path, std::string_view kind,
                                                    bool write, const std::filesystem::path& objects_dir,
                                                    detail::ObjectWriteBack* write_back);
    HashInput() = default;
    void release() noexcept;

    Kind kind_ = Kind::Memory;
    int fd_ = -1;
    std::uint64_t length_ = 0;  // of a large file, from its metadata
    std::string bytes_;
    std::size_t position_ = 0;
};

// A large file for a regular file of kLargeFileThreshold bytes or more, else the open file.
Result<HashInput> open_input(const std::filesystem::path& path);

// The object id of the input's content under `kind`.
Result<ObjectId> hash_input(HashInput& input, std::string_view kind);

// Stores the input's content at `object_file` unless something already exists there. The file
// appears whole or not at all: it is written beside the store and renamed into place.
Status write_object(HashInput& input, const std::filesystem::path& object_file);

// Hashes the file at `path` and, when `write` is set, stores it in `objects_dir`. A regular file
// whose metadata changes while it is read for storing is read again; when it is still changing after
// a few reads the answer is `Io` "file changed while it was being read", and nothing is named.
// Stored objects of a file grant group and others no read access the file did not grant them.
Result<HashedObject> hash_object(const std::filesystem::path& path, std::string_view kind, bool write,
                                 const std::filesystem::path& objects_dir);

struct PathHash {
    std::size_t operator()(const std::filesystem::path& p) const noexcept {
        return std::hash<std::string>{}(p.native());
    }
};
using HashedPaths = std::unordered_map<std::filesystem::path, ObjectId, PathHash>;

// A file hashed (and stored) in a run of many: its id and its size and time as it was read. No
// object file path: a run of a first commit holds one result for every file of the folder.
struct HashedFile {
    ObjectId id;
    FileStamp stamp;
};

// Hashes (and stores) every path in parallel on the shared pool: one result per path, in the order
// of `paths`. Each failure is logged, then the number of paths and the time taken. The paths are
// text, as a folder map keeps them: a path value for each file of a large run would weigh several
// times as much, and is made only for the file being hashed.
std::vector<Result<HashedFile>> hash_files(const std::vector<std::string>& paths, std::string_view kind, bool write,
                                           const std::filesystem::path& objects_dir);

// hash_files as a map. Never fails: a path that cannot be hashed is logged and left out of the result.
HashedPaths hash_many(const std::vector<std::filesystem::path>& paths, std::string_view kind, bool write,
                      const std::filesystem::path& objects_dir);

// The whole content of the object file of `id`, checked on the way: content that does not hash to
// `id` under `kind` (damaged, or cut short) is `Io` of kind "InvalidData" naming the id. `Io` when
// the file cannot be read.
Result<std::string> read_object(const std::filesystem::path& object_file, std::string_view id, std::string_view kind);

// Makes every object stored so far (their contents and the folder entries that name them) durable:
// one flush of the file system that holds `objects_dir`. `Io` when it fails.
Status flush_objects(const std::filesystem::path& objects_dir);

// The 32 bytes of a 64-digit id text; `InvalidHashString` with the reason otherwise.
Result<ObjectId> hash_bytes(std::string_view text);

// objects_dir / first two characters / the rest. An id text too short to split, or one that would
// lead outside the objects folder, is `InvalidHashString`.
Result<std::filesystem::path> object_path(const std::filesystem::path& objects_dir, std::string_view id_text);

}  // namespace karvo
