#pragma once
// The lines of one rule file turned into patterns.

#include <string_view>
#include <vector>

#include "karvo/glob.hpp"

namespace karvo {

// Blank lines and lines whose first character is "#" are skipped; every other line, untrimmed, is a
// pattern. A line that is not a valid pattern is logged and skipped; the others still count.
std::vector<GlobPattern> compile_ignore_rules(std::string_view text);

}  // namespace karvo
