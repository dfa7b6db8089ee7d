#pragma once
// The update manifest that the update host serves at "/releases/manifest_zh-CN.json":
//   {"version": "1.0.68", "notes": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<the .minisig file, base64>"}}}
// and the versions it compares (semantic versions).

#include <optional>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::updater {

inline constexpr std::string_view kManifestPath = "/releases/manifest_zh-CN.json";

struct SemanticVersion {
    unsigned long major = 0, minor = 0, patch = 0;
    // Empty for a release; a pre-release orders before its release.
    std::string pre_release;
};

std::optional<SemanticVersion> parse_version(std::string_view text);
// Whether `candidate` is newer than `current`, by the semantic-version order.
bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current);

struct UpdateOffer {
    std::string version;
    std::string notes;
    std::string url;
    // The text of the signature file.
    std::string signature;
};

// The offer for `platform` ("linux-x86_64"); an error for a manifest without it or out of shape.
commands::TextResult<UpdateOffer> parse_manifest(std::string_view text, const std::string& platform);

// A release's signature carries its version in the trusted comment, "tembrivol 1.0.68", so that the
// version is covered by the signature; the manifest's own version is not.
inline constexpr std::string_view kReleaseCommentPrefix = "tembrivol ";

// The version named by a release signature's trusted comment, or nullopt for a comment of any
// other shape.
std::optional<SemanticVersion> signed_release_version(std::string_view trusted_comment);

// "linux-" followed by the machine's architecture.
std::string current_platform();

}  // namespace tembrivol::updater
