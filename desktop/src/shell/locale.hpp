#pragma once
// The user's language, from the POSIX locale variables.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tembrivol::shell {

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// "zh_CN.UTF-8" -> "zh-CN", "en_US" -> "en-US", "de" -> "de"; the codeset and modifier are
// dropped. "C", "POSIX", an empty value and anything that is not a language name give nullopt.
std::optional<std::string> locale_name_from_posix(std::string_view value);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG, as a locale name. Writes
// "System locale: <name>", or "Failed to get system locale" and answers "en-US" when that value
// is unreadable or none is set.
std::string get_system_locale(const EnvLookup& env, std::ostream& out);

// Chinese labels go to a locale whose name contains "Hans" or "zh-CN" (zh-TW and zh-HK keep the
// English ones).
bool is_chinese_locale(std::string_view locale);

}  // namespace tembrivol::shell
