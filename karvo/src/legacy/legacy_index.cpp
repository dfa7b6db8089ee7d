/*
 * Checks and decodes the legacy index file into records. The path of a repository leads to the
 * file's bytes, then the trailing check value is compared, and only the bytes before it go through
 * a bounds-checked cursor, first the header and then one record after another. Decoding is all or
 * nothing: a single bad record turns the whole result into an error. The diagnostic forms at the
 * side turn decoded records into text for logs.
 */
#include "karvo/legacy_index.hpp"

#include <fmt/format.h>

#include <cstring>

#include "base/text.hpp"
#include "karvo/paths.hpp"
#include "object/blake3_hasher.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kCheckValueSize = 32;
constexpr std::uint64_t kPathLengthOffset = 65;  // `len` counts the path plus this

IoError unexpected_eof() { return IoError::custom("UnexpectedEof", "failed to fill whole buffer"); }

// Reads big-endian fields from the file's bytes, never past their end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::size_t position() const { return position_; }

    bool take(void* out, std::size_t n) {
        // Compares with the bytes left rather than adding to the position: `position_` never
        // passes the size, so the subtraction cannot wrap, while a sum with a huge `n` could. A
        // refused read leaves the position where it was.
        if (bytes_.size() - position_ < n) return false;
        std::memcpy(out, bytes_.data() + position_, n);
        position_ += n;
        return true;
    }
    bool take_u64(std::uint64_t& out) {
        unsigned char raw[8];
        if (!take(raw, sizeof raw)) return false;
        out = 0;
        // The first byte ends up highest: six zero bytes followed by 1 and 2 give 1 * 256 + 2 =
        // 258.
        for (unsigned char b : raw) out = (out << 8) | b;
        return true;
    }
    bool take_u8(std::uint8_t& out) { return take(&out, 1); }
    bool take_text(std::string& out, std::uint64_t n) {
        // `n` comes from the file and is compared in 64 bits before it is narrowed or any text is
        // allocated.
        if (bytes_.size() - position_ < n) return false;
        out.assign(bytes_.substr(position_, static_cast<std::size_t>(n)));
        position_ += static_cast<std::size_t>(n);
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

std::expected<LegacyEntry, IoError> read_entry(Reader& reader) {
    LegacyEntry entry;
    // The order of these reads is the record's layout on disk, so they cannot be rearranged; `||`
    // stops at the first field that is cut short.
    if (!reader.take_u64(entry.creation_time) || !reader.take_u64(entry.last_write_time) ||
        !reader.take_u64(entry.file_size) || !reader.take_u64(entry.len) || !reader.take_u8(entry.stage) ||
        !reader.take_u8(entry.is_dir) || !reader.take(entry.hash.data(), entry.hash.size())) {
        return std::unexpected(unexpected_eof());
    }
    // Must come before the subtraction below, which is unsigned: a `len` of 64 would wrap to an
    // enormous path length. A `len` of 70 means a path of 5 bytes, and 65 an empty one.
    if (entry.len < kPathLengthOffset) {
        return std::unexpected(
            IoError::custom("InvalidData", fmt::format("entry length {} is below {}", entry.len, kPathLengthOffset)));
    }
    if (!reader.take_text(entry.path, entry.len - kPathLengthOffset)) {
        return std::unexpected(IoError::custom("UnexpectedEof", "entry path runs past the end of the file"));
    }
    if (!text::is_valid_utf8(entry.path)) {
        return std::unexpected(IoError::custom("InvalidData", "entry path is not valid UTF-8"));
    }
    return entry;
}

}  // namespace

std::string diagnostic(const LegacyEntry& entry) {
    std::string hash = "[";
    for (std::size_t i = 0; i < entry.hash.size(); ++i) {
        if (i != 0) hash += ", ";
        hash += std::to_string(entry.hash[i]);
    }
    hash += ']';
    return fmt::format(
        "Entry {{ creation_time: {}, last_write_time: {}, file_size: {}, len: {}, stage: {}, is_dir: {}, "
        "hash: {}, path: {} }}",
        entry.creation_time, entry.last_write_time, entry.file_size, entry.len, entry.stage, entry.is_dir, hash,
        text::quoted(entry.path));
}

std::string diagnostic(const std::vector<LegacyEntry>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) out += ", ";
        out += diagnostic(entries[i]);
    }
    out += ']';
    return out;
}

std::expected<std::size_t, IoError> verify_legacy_index(std::string_view file) {
    // A file of exactly 32 bytes passes this test: its data is empty, and the check value is
    // compared with the digest of nothing.
    if (file.size() < kCheckValueSize) return std::unexpected(IoError::from_errno(EINVAL));
    const std::size_t data_length = file.size() - kCheckValueSize;
    detail::Blake3 hasher;
    hasher.update(file.data(), data_length);
    const ObjectId digest = hasher.finish();
    if (std::memcmp(digest.data(), file.data() + data_length, kCheckValueSize) != 0) {
        return std::unexpected(IoError::custom("Other", "Index file corrupted"));
    }
    return data_length;
}

std::expected<std::vector<LegacyEntry>, IoError> decode_legacy_index(std::string_view file) {
    const auto data_length = verify_legacy_index(file);
    if (!data_length) return std::unexpected(data_length.error());

    // Records end where the check value begins; a field reaching into it is cut short.
    Reader reader(file.substr(0, *data_length));
    char header[kHeaderSize];
    // The header is only stepped over; its bytes are not compared with anything. Data shorter than
    // four bytes fails here even when its check value matches.
    if (!reader.take(header, sizeof header)) return std::unexpected(unexpected_eof());
    std::vector<LegacyEntry> entries;
    // Every record read moves the position forward, so the loop ends; stray bytes after the last
    // whole record are read as another record and fail the decoding.
    while (reader.position() < *data_length) {
        auto entry = read_entry(reader);
        if (!entry) return pass_error(entry);
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::expected<std::vector<LegacyEntry>, IoError> load_legacy_index(const Repository& repo) {
    // One read serves both the check value and the records.
    auto bytes = read_file_bytes(paths::legacy_index_path(repo));
    if (!bytes) {
        const IoError* io = bytes.error().io_source();
        return std::unexpected(io ? *io : IoError::custom("Other", bytes.error().display()));
    }
    return decode_legacy_index(*bytes);
}

}  // namespace karvo
