/*
 * Feeds the bytes to a BLAKE3 hasher in one update and returns the finished digest as hexadecimal
 * text.
 */
#include "karvo/digest.hpp"

#include "base/text.hpp"
#include "object/blake3_hasher.hpp"

namespace karvo {

std::string blake3_hex(std::string_view bytes) {
    detail::Blake3 hasher;
    hasher.update(bytes.data(), bytes.size());
    const ObjectId digest = hasher.finish();
    return text::to_hex(digest.data(), digest.size());
}

}  // namespace karvo
