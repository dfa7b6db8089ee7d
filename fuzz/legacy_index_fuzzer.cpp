// Legacy binary index: the input is the file without its check value, which is appended so that
// the records are reached (a wrong check value is tried too). Decoding gives entries or an error,
// never reads past the end, and every entry's length field matches its path.

#include <string>

#include <blake3.h>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "karvo/legacy_index.hpp"

using namespace karvo;

namespace {

std::string with_check_value(std::string_view body) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, body.data(), body.size());
    unsigned char digest[BLAKE3_OUT_LEN];
    blake3_hasher_finalize(&hasher, digest, sizeof digest);
    std::string file(body);
    file.append(reinterpret_cast<const char*>(digest), sizeof digest);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);

    // As it stands, the input is mostly a file whose check value does not match.
    if (const auto raw = decode_legacy_index(body); raw) FUZZ_CHECK(verify_legacy_index(body).has_value());

    const std::string file = with_check_value(body);
    FUZZ_CHECK(verify_legacy_index(file) == body.size());
    const auto entries = decode_legacy_index(file);
    if (!entries) return 0;
    std::size_t record_bytes = 0;
    for (const LegacyEntry& entry : *entries) {
        FUZZ_CHECK(entry.len == entry.path.size() + 65);
        FUZZ_CHECK(text::is_valid_utf8(entry.path));
        FUZZ_CHECK(!diagnostic(entry).empty());
        record_bytes += 8 * 4 + 2 + 32 + entry.path.size();
    }
    // The header and the records fill the part before the check value exactly.
    FUZZ_CHECK(body.size() >= 4);
    FUZZ_CHECK(4 + record_bytes == body.size());
    return 0;
}
