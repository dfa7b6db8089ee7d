#include "karvo/digest.hpp"

#include <array>

#include "blake3.h"
#include "karvo/text.hpp"

namespace karvo {

std::string blake3_hex(std::string_view bytes) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, bytes.data(), bytes.size());
    std::array<unsigned char, BLAKE3_OUT_LEN> digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return text::to_hex(digest.data(), digest.size());
}

}  // namespace karvo
