/*
 * Compiles a rule text line by line, each line on its own, so a bad one costs only itself.
 */
#include "ignore/rule_file.hpp"

#include "base/logging.hpp"
#include "base/text.hpp"
#include "utils/lines.hpp"

namespace karvo {

std::vector<GlobPattern> compile_ignore_rules(std::string_view text) {
    std::vector<GlobPattern> patterns;
    for_each_line(text, [&](std::string_view line) {
        // front() needs a non-empty line, so the blank test has to come first.
        if (text::trim(line).empty() || line.front() == '#') return;
        auto pattern = GlobPattern::compile(line);
        if (!pattern) {
            KARVO_ERROR("karvo::karvo_lib::ignore", "Error while parsing ignore rules: {} {}", line,
                        pattern.error().message());
            return;
        }
        patterns.push_back(std::move(*pattern));
    });
    return patterns;
}

}  // namespace karvo
