#pragma once
// Minisign signatures (Ed25519, verified with libsodium): the public key and the signature files
// as the minisign tool writes them. A file is accepted only when its signature was made by the
// configured key and the signature's trusted comment carries that key's signature too.

#include <array>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::updater {

struct MinisignKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> public_key{};
};

// `base64_key_file` is the public key file, base64-encoded as one line (the updater's setting).
commands::TextResult<MinisignKey> parse_public_key(std::string_view base64_key_file);

// `signature_file` is the text of a ".minisig" file. Answers the trusted comment, which the
// signature covers as well.
commands::TextResult<std::string> verify_signature(std::string_view contents, std::string_view signature_file,
                                                   const MinisignKey& key);

// The text that a base64 text encodes; an error for anything that is not strict base64.
commands::TextResult<std::string> decode_base64(std::string_view text);

}  // namespace tembrivol::updater
