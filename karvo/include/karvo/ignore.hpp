#pragma once
// Ignore rules: glob patterns from the repository's "KARVOIGNORE" and from every ".karvoignore" in
// the work directory. Comparison results are filtered through them so that an ignored path never
// counts as a change.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/diff.hpp"
#include "karvo/error.hpp"
#include "karvo/glob.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// The rules a new repository starts with (63 bytes, lines separated by CR LF, no final line end).
inline constexpr std::string_view kDefaultIgnoreRules =
    ".karvo\r\n.tembrivol\r\n.DS_Store\r\n~$*\r\n*.dwl\r\n*.dwl2\r\n*.bak\r\n*.log";

// The name of a folder's own rule file.
inline constexpr std::string_view kRuleFileName = ".karvoignore";

// Base folder (as text) -> the compiled patterns of the rule file there, in line order. The base of
// "KARVOIGNORE" is the metadata folder, which stands for the work directory.
using IgnoreRules = std::map<std::string, std::vector<GlobPattern>>;

// The ".karvoignore" files of the work directory (regular files, links not followed), in walk
// order. Unreadable folders are passed over; the object store is not walked, since it holds only
// object files.
std::vector<std::filesystem::path> find_ignore_files(const Repository& repo);
// The rule files of the two folders at the top that a walk of the work directory's own names passes
// over (the metadata folder, without the object store, and ".tembrivol"): with the ".karvoignore"
// files such a walk saw, they are what find_ignore_files finds, but for any inside a folder named
// like a switch's temporary file, which the walk passes over as well.
std::vector<std::filesystem::path> find_unlisted_ignore_files(const Repository& repo);

// Every rule file's patterns. Never fails: a file that cannot be read as UTF-8 is passed over.
IgnoreRules load_ignore_rules(const Repository& repo);
// The same from the ".karvoignore" files that find_ignore_files found, for a caller that walks the
// work directory for them apart (on another thread) and reads the rules (and logs what is wrong
// with them) on its own.
IgnoreRules load_ignore_rules(const Repository& repo, std::vector<std::filesystem::path> rule_files);

// Whether a full path (work directory joined with a path below it) is ignored: the metadata folder
// always is; otherwise a rule matches the path below the rule file's folder, or its last name
// wherever it lies.
bool is_ignored(const Repository& repo, std::string_view path, const IgnoreRules& rules);

// The same map with every ignored path marked Unchanged; nothing is removed.
StatusMap filter_ignored(const Repository& repo, StatusMap statuses);
// The same with the rules of `rule_files` (as load_ignore_rules takes them), read only when some
// path is not Unchanged.
StatusMap filter_ignored(const Repository& repo, StatusMap statuses,
                         const std::vector<std::filesystem::path>& rule_files);
// The same map with every ignored path marked Unchanged; its DiffMeta stay as they were.
DiffMap filter_ignored(const Repository& repo, DiffMap diffs);

// Rewrites "KARVOIGNORE": the default rules, a line feed, then `rules` joined by line feeds.
Status update_ignore(const Repository& repo, const std::vector<std::string>& rules);

}  // namespace karvo
