/*
 * Loads a stored object whole and hands back its bytes only if header and content hash to the
 * requested id.
 */
#include "karvo/object_store.hpp"
#include "object/blake3_hasher.hpp"
#include "object/damaged_object.hpp"
#include "utils/read_file.hpp"

namespace karvo {

namespace detail {
namespace {
constexpr std::string_view kDamagedText = "object does not match its id: ";
}

KarvoError damaged_object(std::string_view id) {
    return KarvoError::io(IoError::custom("InvalidData", std::string(kDamagedText) + std::string(id)));
}

// Only the prefix is compared, as the id after it varies; other InvalidData errors, like
// read_tree_object's UTF-8 one, don't match.
bool is_damaged_object(const KarvoError& error) {
    const IoError* io = error.io_source();
    return io != nullptr && io->code == 0 && io->kind == "InvalidData" && io->message.starts_with(kDamagedText);
}
}  // namespace detail

// The header is rebuilt from the size actually read, so a truncated file also yields another id.
Result<std::string> read_object(const std::filesystem::path& object_file, std::string_view id, std::string_view kind) {
    auto content = read_file_bytes(object_file);
    if (!content) return content;
    detail::Blake3 hasher;
    const std::string header = object_header(kind, content->size());
    hasher.update(header.data(), header.size());
    hasher.update(content->data(), content->size());
    if (id_to_hex(hasher.finish()) != id) return std::unexpected(detail::damaged_object(id));
    return content;
}

}  // namespace karvo
