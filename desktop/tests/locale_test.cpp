/*
 * Checks how a locale is chosen from environment variables and which language the tray menu takes
 * for a given locale. The environment is a plain map behind a lookup function, so the results do
 * not depend on the machine running the tests. The first test covers the choice and its log line;
 * the second passes locale tags directly to the menu code.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/locale.hpp"
#include "shell/tray_menu.hpp"

namespace tembrivol::shell {
namespace {

using Env = std::map<std::string, std::string>;

EnvLookup lookup_in(const Env& env) {
    // The map is captured by copy, so the lookup may outlive its argument. An unset variable gives
    // nullopt and an empty one gives an empty text; the cases below expect both to be passed over.
    return [env](const std::string& name) -> std::optional<std::string> {
        const auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return found->second;
    };
}

TEST(SystemLocale, TheFirstNonEmptyVariableDecidesAndAnUnreadableOneGivesEnUs) {
    struct Case {
        Env env;
        std::string locale;
        bool readable;
    };
    // The order is LC_ALL, LC_MESSAGES, LANG. The encoding and the modifier are cut and the
    // underscore becomes a hyphen, so "sr_RS.UTF-8@latin" gives "sr-RS".
    const std::vector<Case> cases = {
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-CN", true},
        {{{"LANG", "en_US.UTF-8"}}, "en-US", true},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "fr_FR"}}, "de-DE", true},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US"}}, "zh-TW", true},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_HK"}}, "zh-HK", true},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, "sr-RS", true},
        {{{"LANG", "ja"}}, "ja", true},
        {{{"LANG", "zh_CN.GB18030"}}, "zh-CN", true},
        // An unreadable first value is not skipped for a later one.
        {{{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}}, "en-US", false},
        {{{"LANG", "C.UTF-8"}}, "en-US", false},
        {{{"LANG", "POSIX"}}, "en-US", false},
        {{{"LANG", "x"}}, "en-US", false},
        {{{"LANG", "en_US;rm -rf"}}, "en-US", false},
        {{}, "en-US", false},
        {{{"LC_ALL", ""}, {"LANG", ""}}, "en-US", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + " from " + ::testing::PrintToString(c.env));
        std::ostringstream out;
        EXPECT_EQ(get_system_locale(lookup_in(c.env), out), c.locale);
        // The log line is what tells a real "en_US" from the fallback, since both return "en-US".
        EXPECT_EQ(out.str(), c.readable ? "System locale: " + c.locale + "\n" : "Failed to get system locale\n");
    }
}

TEST(SystemLocale, ChineseLabelsGoOnlyToHansOrZhCn) {
    // The match is case sensitive, so "zh-cn" gets English labels, as does a bare "zh".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"zh-CN", true},       {"zh-Hans-CN", true}, {"zh-Hans", true}, {"zh-TW", false}, {"zh-HK", false},
        {"zh-Hant-TW", false}, {"en-US", false},     {"zh-cn", false},  {"zh", false},
    };
    for (const auto& [locale, chinese] : cases) {
        EXPECT_EQ(is_chinese_locale(locale), chinese) << locale;
        const TrayMenu menu = build_tray_menu(locale);
        // The first entry stands for the language of the menu, which must not be empty for front()
        // to be valid.
        EXPECT_EQ(menu.entries.front().label, chinese ? "打开主界面" : "Full Mode") << locale;
    }
}

}  // namespace
}  // namespace tembrivol::shell
