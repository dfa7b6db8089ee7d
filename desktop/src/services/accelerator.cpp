/*
 * Translates a recorded shortcut into the toolkit's accelerator syntax in one pass over the parts
 * between plus signs. Each part is first looked up as a modifier and otherwise has to be a key;
 * modifiers collect in a string in the order they were typed, and the key is appended at the end.
 * "Ctrl+Shift+S" gives "<Control><Shift>s". The first part that does not fit ends the pass with an
 * error that quotes the whole input.
 */
#include "services/accelerator.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/text.hpp"

namespace tembrivol::services {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through unchanged.
std::string upper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return result;
}

// Names are in upper case because they are compared with the result of upper().
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModifiers{{
    {"CTRL", "<Control>"},
    {"ALT", "<Alt>"},
    {"SHIFT", "<Shift>"},
    {"COMMAND", "<Super>"},
    {"OPTION", "<Alt>"},
}};

// Named keys, as the recorder writes them (the key's name in upper case) and their usual names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kNamedKeys{{
    {"SPACE", "space"},
    {"ENTER", "Return"},
    {"RETURN", "Return"},
    {"TAB", "Tab"},
    {"ESCAPE", "Escape"},
    {"ESC", "Escape"},
    {"BACKSPACE", "BackSpace"},
    {"DELETE", "Delete"},
    {"INSERT", "Insert"},
    {"HOME", "Home"},
    {"END", "End"},
    {"PAGEUP", "Page_Up"},
    {"PAGEDOWN", "Page_Down"},
    {"ARROWUP", "Up"},
    {"ARROWDOWN", "Down"},
    {"ARROWLEFT", "Left"},
    {"ARROWRIGHT", "Right"},
    {"UP", "Up"},
    {"DOWN", "Down"},
    {"LEFT", "Left"},
    {"RIGHT", "Right"},
}};

// Letters come back in lower case, since Shift is expressed by its own modifier; digits stay as
// they are. Function keys run from F1 to F24: "f12" gives "F12", while "F0", "F01" and "F25" match
// nothing. At most two digits reach stoi, so it cannot overflow.
std::optional<std::string> key_name(std::string_view key) {
    const std::string name = upper(key);
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        return std::string(1, static_cast<char>(name[0] >= 'A' ? name[0] - 'A' + 'a' : name[0]));
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const std::string_view digits = std::string_view(name).substr(1);
        if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }) && digits[0] != '0') {
            const int number = std::stoi(std::string(digits));
            if (number >= 1 && number <= 24) return name;
        }
    }
    for (const auto& [known, x11] : kNamedKeys) {
        if (known == name) return std::string(x11);
    }
    return std::nullopt;
}

}  // namespace

commands::TextResult<std::string> x11_accelerator(std::string_view accelerator) {
    const auto refuse = [&](std::string_view why) {
        return commands::fail_text("AcceleratorParseError: " + std::string(why) + " in " +
                                   karvo::text::quoted(std::string(accelerator)));
    };
    std::string modifiers;
    std::optional<std::string> key;
    std::size_t start = 0;
    // The comparison includes the end, so that "Ctrl+" yields a last empty part and is refused, as
    // is an empty text. Without a further plus, start becomes size + 1 and the loop ends.
    while (start <= accelerator.size()) {
        const auto plus = std::min(accelerator.find('+', start), accelerator.size());
        const std::string_view part = accelerator.substr(start, plus - start);
        start = plus + 1;
        if (part.empty()) return refuse("an empty part");
        if (key) return refuse("a part after the key");
        const std::string name = upper(part);
        const auto modifier = std::ranges::find_if(kModifiers, [&](const auto& m) { return m.first == name; });
        if (modifier != kModifiers.end()) {
            // Two names can share a tag: "Alt+Option+N" gives "<Alt>n", not the tag twice.
            if (modifiers.find(modifier->second) == std::string::npos) modifiers += modifier->second;
            continue;
        }
        key = key_name(part);
        if (!key) return refuse("an unknown key " + karvo::text::quoted(std::string(part)));
    }
    // Reached with modifiers alone, such as "Ctrl+Shift".
    if (!key) return refuse("no key");
    return modifiers + *key;
}

}  // namespace tembrivol::services
