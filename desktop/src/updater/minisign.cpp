/*
 * Decodes a minisign public key and checks a file's contents against a minisign signature, leaving
 * the cryptography to libsodium. parse_public_key yields the MinisignKey that verify_signature
 * takes. Both split their input with lines_of and turn base64 lines into bytes with decode_base64,
 * so a text of the wrong shape ends in an error before any signature is checked. Verification has
 * two stages, first the file and then the trusted comment, and the comment is handed back only
 * after both succeed.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tembrivol::updater {
namespace {

// The views point into `text`, whose owner must outlive them. "a\r\nb\n" gives "a" and "b": a
// final newline adds no empty line, while an empty line in the middle is kept.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool ensure_sodium() {
    // sodium_init answers 1 when it has already run, so only a negative result is a failure. The
    // static keeps the first answer for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

commands::TextResult<std::string> decode_base64(std::string_view text) {
    // Base64 never decodes to more bytes than it has characters, so this buffer suffices: "QUI="
    // gets 4 bytes here and is cut to the 2 of "AB" below.
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return commands::fail_text("not base64");
    }
    bytes.resize(length);
    return bytes;
}

commands::TextResult<MinisignKey> parse_public_key(std::string_view base64_key_file) {
    const auto file = decode_base64(base64_key_file);
    if (!file) return commands::fail_text("the public key setting is not base64");
    const auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) {
        return commands::fail_text("the public key setting is no minisign public key file");
    }
    const auto raw = decode_base64(lines[1]);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, hence the offsets 2 and 10 below.
    if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
        return commands::fail_text("the public key setting holds no Ed25519 minisign key");
    }
    MinisignKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.public_key.begin());
    return key;
}

commands::TextResult<std::string> verify_signature(std::string_view contents, std::string_view signature_file,
                                                   const MinisignKey& key) {
    if (!ensure_sodium()) return commands::fail_text("libsodium cannot start");
    const auto lines = lines_of(signature_file);
    constexpr std::string_view kTrusted = "trusted comment: ";
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted)) {
        return commands::fail_text("the signature is no minisign signature file");
    }
    const auto raw = decode_base64(lines[1]);
    const auto global = decode_base64(lines[3]);
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
    if (!raw || raw->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
        return commands::fail_text("the signature is damaged");
    }
    const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return commands::fail_text("unknown signature algorithm");
    if (std::memcmp(key.key_id.data(), raw->data() + 2, key.key_id.size()) != 0) {
        return commands::fail_text("the signature was made with another key");
    }
    const auto* signature = reinterpret_cast<const unsigned char*>(raw->data() + 10);

    // "ED" signs the BLAKE2b-512 digest of the file, "Ed" the file itself.
    std::string message(contents);
    if (algorithm == "ED") {
        // The size set here is also the digest length passed to the hash, and BLAKE2b gives a
        // different digest for each length.
        message.assign(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                           reinterpret_cast<const unsigned char*>(contents.data()), contents.size(), nullptr, 0);
    }
    if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                    key.public_key.data()) != 0) {
        return commands::fail_text("the signature does not match the file");
    }
    // The second signature covers the 64 bytes of the first followed by the comment without its
    // prefix, so a comment taken from another file's signature does not verify.
    std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
    signed_comment += lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.public_key.data()) != 0) {
        return commands::fail_text("the signature's trusted comment does not match");
    }
    return std::string(lines[2].substr(kTrusted.size()));
}

}  // namespace tembrivol::updater
