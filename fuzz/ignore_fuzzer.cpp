// Ignore rules: the input is a rule file's text, then paths below the work directory, separated by
// NUL bytes. Any text gives rules (bad lines are skipped); the metadata folder is always ignored;
// and a plain relative path is ignored exactly when a rule matches it or its last name.

#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "ignore/rule_file.hpp"
#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"

using namespace karvo;

namespace {

// Names separated by single "/", none of them "." or "..": the form the scans produce.
bool is_plain_relative(std::string_view path) {
    if (path.empty()) return false;
    for (;;) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty() || name == "." || name == "..") return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view text) {
    for (const auto& pattern : patterns) {
        if (pattern.matches(text)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split_at_nul(fuzz::as_text(data, size));
    const std::vector<GlobPattern> patterns = compile_ignore_rules(parts[0]);

    const Repository repo{Config{}, "/work"};
    IgnoreRules rules;
    rules.emplace(paths::metadata_dir(repo).native(), patterns);
    FUZZ_CHECK(is_ignored(repo, "/work/.karvo", rules));

    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view relative = parts[i];
        const bool ignored = is_ignored(repo, "/work/" + std::string(relative), rules);
        if (!is_plain_relative(relative) || relative == ".karvo") continue;
        const std::string_view name = relative.substr(relative.rfind('/') + 1);
        FUZZ_CHECK(ignored == (any_matches(patterns, relative) || any_matches(patterns, name)));
    }
    return 0;
}
