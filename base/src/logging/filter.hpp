#pragma once
// The level filter built from the log-filter variable: which level each target admits.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/logging.hpp"

namespace karvo::log {

// The most verbose level a directive admits; 0 admits nothing ("off").
using LevelCeiling = int;
inline constexpr LevelCeiling kOff = 0;

class LevelFilter {
public:
    struct Parsed;

    // Comma-separated directives: a bare level ("info", any letter case, or "off") sets the level
    // of every target; "target=level" sets it for that target and the targets below it ("a::b"
    // covers "a::b::c" but not "a::bc"); a bare target admits everything of it. A directive for a
    // target wins over a less specific one. Without the variable, or without a single valid
    // directive, only errors pass. When some directives are valid but none is a bare level, targets
    // that no directive names admit nothing.
    static Parsed parse(const std::optional<std::string>& value);

    // The most verbose level this filter admits for any target; one comparison rules out the rest.
    LevelCeiling ceiling() const { return ceiling_; }
    bool admits(Level level, std::string_view target) const;

private:
    struct Directive {
        std::string target;  // empty: every target
        LevelCeiling ceiling;
    };

    std::vector<Directive> directives_;  // most specific first
    bool has_target_directives_ = false;
    LevelCeiling ceiling_ = kOff;
};

struct LevelFilter::Parsed {
    LevelFilter filter;
    std::vector<std::string> invalid_directives;  // skipped, to be reported by the caller
};

// Whether the detailed layout (source file and line) is on for this value of the variable.
bool wants_detailed_mode(const std::optional<std::string>& value);

}  // namespace karvo::log
