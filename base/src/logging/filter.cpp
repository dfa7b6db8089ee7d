/*
 * Turns the filter text into directives ordered by target length, longest first, and answers from
 * them whether a level and target pass. Parsing does the string work once; a later check compares
 * the level with the overall ceiling, then walks the list and stops at the first directive
 * covering the target. The order therefore decides which directive wins, and the ceiling must stay
 * the maximum over the list, or the early rejection would drop admitted records.
 */
#include "logging/filter.hpp"

#include <algorithm>
#include <cctype>

#include "base/text.hpp"

namespace karvo::log {
namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char holding a non-ASCII byte can
    // have.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// No value means "not a level name", which differs from kOff, a valid level. A bare "3" is no
// level, so parse goes on to read it as a target.
std::optional<LevelCeiling> parse_level(std::string_view s) {
    const std::string name = lower_ascii(s);
    if (name == "off") return kOff;
    if (name == "error") return static_cast<LevelCeiling>(Level::Error);
    if (name == "warn") return static_cast<LevelCeiling>(Level::Warn);
    if (name == "info") return static_cast<LevelCeiling>(Level::Info);
    if (name == "debug") return static_cast<LevelCeiling>(Level::Debug);
    if (name == "trace") return static_cast<LevelCeiling>(Level::Trace);
    return std::nullopt;
}

// Module paths: word characters, "::" and "-". Anything else (spaces, span selectors in brackets,
// a second "=") makes the directive unreadable rather than silently matching nothing.
bool is_target(std::string_view s) {
    if (s.empty()) return false;
    return std::ranges::all_of(s, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == ':' || c == '-' || u >= 0x80;
    });
}

// "a::b" covers "a::b" and "a::b::c", never "a::bc".
bool covers(std::string_view directive_target, std::string_view target) {
    if (directive_target.empty()) return true;
    if (!target.starts_with(directive_target)) return false;
    // For the directive "karvo" and the target "karvo_lib" the rest is "_lib", which is refused;
    // "karvo::x" leaves "::x" and is covered.
    const std::string_view rest = target.substr(directive_target.size());
    return rest.empty() || rest.starts_with("::");
}

}  // namespace

LevelFilter::Parsed LevelFilter::parse(const std::optional<std::string>& value) {
    Parsed parsed;
    std::vector<Directive> directives;
    // A value that is not UTF-8 is treated like an unset one: it yields the errors-only default
    // and no invalid directives.
    if (value && text::is_valid_utf8(*value)) {
        std::string_view rest = *value;
        while (true) {
            const auto comma = rest.find(',');
            const std::string_view raw = rest.substr(0, comma);
            const std::string_view directive = text::trim(raw);
            if (!directive.empty()) {
                std::optional<Directive> read;
                if (const auto eq = directive.find('='); eq == std::string_view::npos) {
                    // Level names are tried before targets, so "info" is a level, while "karvo"
                    // becomes a target admitting everything up to Trace.
                    if (auto level = parse_level(directive)) {
                        read = Directive{"", *level};
                    } else if (is_target(directive)) {
                        read = Directive{std::string(directive), static_cast<LevelCeiling>(Level::Trace)};
                    }
                } else if (const auto target = directive.substr(0, eq); is_target(target)) {
                    // Blanks round the "=" are not trimmed, so "a = debug" has the target "a " and
                    // is invalid, as are "=debug" and "a=".
                    if (auto level = parse_level(directive.substr(eq + 1)))
                        read = Directive{std::string(target), *level};
                }
                if (read) {
                    // A later directive for the same target replaces the earlier one.
                    std::erase_if(directives, [&](const Directive& d) { return d.target == read->target; });
                    directives.push_back(std::move(*read));
                } else {
                    parsed.invalid_directives.emplace_back(directive);
                }
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (directives.empty()) directives.push_back(Directive{"", static_cast<LevelCeiling>(Level::Error)});

    // Targets covering the same name are prefixes of one another, so the longer is the more
    // specific. "info,a=warn,a::b=trace" becomes a::b, a, then the global directive, whose empty
    // target sorts last.
    std::ranges::stable_sort(directives,
                             [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
    LevelFilter& filter = parsed.filter;
    for (const Directive& d : directives) {
        // "warn,a=debug" gives the ceiling Debug (4): an info record of "b" passes the ceiling
        // check and is refused only by the list.
        filter.ceiling_ = std::max(filter.ceiling_, d.ceiling);
        if (!d.target.empty()) filter.has_target_directives_ = true;
    }
    filter.directives_ = std::move(directives);
    return parsed;
}

bool LevelFilter::admits(Level level, std::string_view target) const {
    const auto wanted = static_cast<LevelCeiling>(level);
    if (wanted > ceiling_) return false;
    if (!has_target_directives_) return true;  // the one global directive admits up to ceiling_
    for (const Directive& d : directives_) {
        // The first match decides even when it is stricter: under "debug,a::b=error" a warning of
        // "a::b::c" is refused although the global directive would admit it.
        if (covers(d.target, target)) return wanted <= d.ceiling;
    }
    return false;
}

// Searches the whole text in lower case rather than the parsed directives, so "info,a=TRACE" turns
// the detailed mode on.
bool wants_detailed_mode(const std::optional<std::string>& value) {
    if (!value || !text::is_valid_utf8(*value)) return false;
    const std::string lower = lower_ascii(*value);
    return lower.find("debug") != std::string::npos || lower.find("trace") != std::string::npos;
}

}  // namespace karvo::log
