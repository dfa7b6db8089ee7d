/*
 * Describes the stored object file behind a blob or tree record for a diff: its path, size and
 * modification time. Both entry points share one lookup and differ only in the directory flag. A
 * record without a hash, a malformed hash or a failed stat gives no metadata rather than an error.
 */
#include <sys/stat.h>

#include "karvo/diff.hpp"
#include "karvo/object_store.hpp"

namespace karvo {
namespace {

std::optional<DiffMeta> stored_object_meta(const ObjectRecord& record, const std::filesystem::path& objects_dir,
                                           bool is_dir) {
    if (!record.hash) return std::nullopt;
    auto object_file = object_path(objects_dir, *record.hash);
    if (!object_file) return std::nullopt;
    struct stat st {};
    if (::stat(object_file->c_str(), &st) != 0) return std::nullopt;
    // Joins both parts of the timestamp, so 10 s and 5 ns become 10.000000005 s.
    const auto mtime = std::chrono::sys_seconds(std::chrono::seconds(st.st_mtim.tv_sec)) +
                       std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return DiffMeta{std::move(*object_file), is_dir, static_cast<std::uint64_t>(st.st_size), mtime};
}

}  // namespace

std::optional<DiffMeta> blob_diff_meta(const ObjectRecord& record, const std::filesystem::path& objects_dir) {
    return stored_object_meta(record, objects_dir, false);
}

std::optional<DiffMeta> tree_diff_meta(const ObjectRecord& record, const std::filesystem::path& objects_dir) {
    return stored_object_meta(record, objects_dir, true);
}

}  // namespace karvo
