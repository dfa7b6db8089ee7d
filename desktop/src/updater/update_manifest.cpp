/*
 * Turns the manifest's JSON into an UpdateOffer for one platform and reads and orders semantic
 * versions. parse_manifest checks only the shape and leaves the version as text; parse_version
 * makes it comparable, and is_newer orders two parsed versions. signed_release_version sends the
 * version in a trusted comment through the same parser, so offered and signed versions follow the
 * same rules. Malformed input comes back as nullopt or an error text, not as an exception.
 */
#include "updater/update_manifest.hpp"

#include <sys/utsname.h>

#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "updater/minisign.hpp"

namespace tembrivol::updater {
namespace {

// Accepts plain decimal digits only: "0" and "68" pass, while "", "007", "-1", "6x" and a value
// too large for unsigned long give nullopt.
std::optional<unsigned long> number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Pre-release order: identifiers compared one by one, numbers numerically and below texts.
int compare_pre_release(std::string_view a, std::string_view b) {
    // An empty text stands for a release, which orders above any pre-release.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    while (true) {
        const auto a_end = a.find('.');
        const auto b_end = b.find('.');
        const std::string_view x = a.substr(0, a_end);
        const std::string_view y = b.substr(0, b_end);
        const auto xn = number(x);
        const auto yn = number(y);
        int order = 0;
        if (xn && yn)
            order = *xn < *yn ? -1 : (*xn > *yn ? 1 : 0);
        else if (xn || yn)
            order = xn ? -1 : 1;
        else
            order = x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0);
        // The first differing identifier decides: for "rc.2" and "rc.10" the "rc" parts tie, then
        // 2 is below 10 as a number, though "10" sorts first as text.
        if (order != 0) return order;
        // With all shared identifiers equal, the text that runs out first is lower, so "rc" comes
        // before "rc.1".
        if (a_end == std::string_view::npos || b_end == std::string_view::npos) {
            return (a_end == std::string_view::npos) == (b_end == std::string_view::npos)
                       ? 0
                       : (a_end == std::string_view::npos ? -1 : 1);
        }
        a.remove_prefix(a_end + 1);
        b.remove_prefix(b_end + 1);
    }
}

}  // namespace

std::optional<SemanticVersion> parse_version(std::string_view text) {
    text = text.substr(0, text.find('+'));  // build metadata does not order
    SemanticVersion version;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (version.pre_release.empty()) return std::nullopt;
        text = text.substr(0, dash);
    }
    std::vector<unsigned long> parts;
    while (true) {
        const auto dot = text.find('.');
        const auto part = number(text.substr(0, dot));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (parts.size() != 3) return std::nullopt;
    version.major = parts[0];
    version.minor = parts[1];
    version.patch = parts[2];
    return version;
}

bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current) {
    const auto a = std::tie(candidate.major, candidate.minor, candidate.patch);
    const auto b = std::tie(current.major, current.minor, current.patch);
    // Tuples compare from left to right and by number, so 1.0.68 is newer than 1.0.9. The
    // pre-release counts only when all three numbers are equal.
    if (a != b) return a > b;
    return compare_pre_release(candidate.pre_release, current.pre_release) > 0;
}

commands::TextResult<UpdateOffer> parse_manifest(std::string_view text, const std::string& platform) {
    // With exceptions switched off, broken JSON becomes a discarded value, which is no object and
    // so ends in the error below.
    const auto manifest = nlohmann::json::parse(text, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string()) {
        return commands::fail_text("the update manifest has no version");
    }
    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(platform)) {
        return commands::fail_text("the update manifest offers nothing for " + platform);
    }
    const auto& entry = (*platforms)[platform];
    // Presence and type are checked before each read, because operator[] on a const object
    // requires the key to exist and get<std::string> throws for another type.
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string() || !entry.contains("signature") ||
        !entry["signature"].is_string()) {
        return commands::fail_text("the update manifest's entry for " + platform + " is incomplete");
    }
    const auto signature = decode_base64(entry["signature"].get<std::string>());
    if (!signature) return commands::fail_text("the update's signature is not base64");
    UpdateOffer offer;
    offer.version = manifest["version"].get<std::string>();
    if (manifest.contains("notes") && manifest["notes"].is_string()) offer.notes = manifest["notes"].get<std::string>();
    offer.url = entry["url"].get<std::string>();
    offer.signature = *signature;
    return offer;
}

std::optional<SemanticVersion> signed_release_version(std::string_view trusted_comment) {
    if (!trusted_comment.starts_with(kReleaseCommentPrefix)) return std::nullopt;
    // "tembrivol 1.0.68" gives 1.0.68, while "tembrivol 1.0.68 beta" gives nullopt because "68
    // beta" is no number.
    return parse_version(trusted_comment.substr(kReleaseCommentPrefix.size()));
}

std::string current_platform() {
    // The result has to equal a key under "platforms", such as "linux-x86_64" for the machine name
    // "x86_64".
    utsname name{};
    if (::uname(&name) != 0) return "linux-unknown";
    return std::string("linux-") + name.machine;
}

}  // namespace tembrivol::updater
