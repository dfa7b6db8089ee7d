#pragma once
// Builds a legacy binary index byte by byte, as the earlier version wrote it: big-endian fields and
// a trailing BLAKE3 digest of everything before it.

#include <cstdint>
#include <string>
#include <string_view>

#include "karvo/object_store.hpp"
#include "object/blake3_hasher.hpp"

namespace karvo::test {

class LegacyIndexBytes {
public:
    LegacyIndexBytes() { bytes_.append("DIRC", 4); }
    explicit LegacyIndexBytes(std::string_view header) : bytes_(header) {}

    LegacyIndexBytes& u64(std::uint64_t value) {
        for (int shift = 56; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>((value >> shift) & 0xFF));
        return *this;
    }
    LegacyIndexBytes& u8(std::uint8_t value) {
        bytes_.push_back(static_cast<char>(value));
        return *this;
    }
    LegacyIndexBytes& raw(std::string_view bytes) {
        bytes_.append(bytes);
        return *this;
    }
    // One whole record with `len` computed from the path.
    LegacyIndexBytes& entry(std::uint64_t last_write_time, std::uint64_t size, std::uint8_t stage, bool is_dir,
                            std::uint8_t hash_byte, std::string_view path) {
        u64(0x0102030405060708ULL).u64(last_write_time).u64(size).u64(path.size() + 65).u8(stage).u8(is_dir ? 1 : 0);
        bytes_.append(32, static_cast<char>(hash_byte));
        return raw(path);
    }
    // The content followed by its digest.
    std::string finish() const {
        detail::Blake3 hasher;
        hasher.update(bytes_.data(), bytes_.size());
        const ObjectId digest = hasher.finish();
        return bytes_ + std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
    }

private:
    std::string bytes_;
};

}  // namespace karvo::test
