#pragma once
// BLAKE3 of plain bytes, with no object header: what names a linked project folder.

#include <string>
#include <string_view>

namespace karvo {

// The BLAKE3 digest (default mode, 32 bytes) of `bytes` as 64 lower-case hexadecimal digits.
std::string blake3_hex(std::string_view bytes);

}  // namespace karvo
