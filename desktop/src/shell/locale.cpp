/*
 * Finds the user's language from the environment and turns the POSIX form into a hyphenated name,
 * with "en-US" when nothing usable is set. The environment comes in as a function, so the lookup
 * itself touches no global state.
 */
#include "shell/locale.hpp"

#include <algorithm>
#include <array>

namespace tembrivol::shell {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<std::string> locale_name_from_posix(std::string_view value) {
    // language[_territory][.codeset][@modifier]
    value = value.substr(0, value.find('@'));
    // With both suffixes gone, "de_DE.UTF-8@euro" has become "de_DE" and ends as "de-DE".
    value = value.substr(0, value.find('.'));
    const auto underscore = value.find('_');
    const std::string_view language = value.substr(0, underscore);
    const std::string_view territory =
        underscore == std::string_view::npos ? std::string_view() : value.substr(underscore + 1);
    // These name the neutral locale, not a language; "C.UTF-8" arrives here as "C".
    if (language == "C" || language == "POSIX") return std::nullopt;
    if (language.size() < 2 || language.size() > 8 || !std::ranges::all_of(language, is_ascii_letter)) {
        return std::nullopt;
    }
    if (underscore == std::string_view::npos) return std::string(language);
    if (territory.empty() || territory.size() > 8 || !std::ranges::all_of(territory, is_ascii_alnum)) {
        return std::nullopt;
    }
    return std::string(language) + "-" + std::string(territory);
}

std::string get_system_locale(const EnvLookup& env, std::ostream& out) {
    constexpr std::array<const char*, 3> kVariables{"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> name;
    for (const char* variable : kVariables) {
        const auto value = env(variable);
        if (value && !value->empty()) {
            name = locale_name_from_posix(*value);
            // The first non-empty variable decides even when its value is unusable: LC_ALL=C with
            // LANG=de_DE gives "en-US".
            break;
        }
    }
    if (!name) {
        out << "Failed to get system locale\n" << std::flush;
        return "en-US";
    }
    out << "System locale: " << *name << '\n' << std::flush;
    return *name;
}

// The match is case-sensitive: "zh-Hans-SG" and "zh-CN" count, "zh-TW" does not.
bool is_chinese_locale(std::string_view locale) {
    return locale.find("Hans") != std::string_view::npos || locale.find("zh-CN") != std::string_view::npos;
}

}  // namespace tembrivol::shell
