#pragma once
// The ".env" loader run at every opening of a repository: NAME=value lines, optionally prefixed by
// "export", with values bare, in single quotes (taken literally) or in double quotes (with
// backslash escapes), blank lines and "#" comments. It only ever adds variables that are not set.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvo::dotenv {

using Assignment = std::pair<std::string, std::string>;

// The assignments of a ".env" text in file order, up to (not including) its first malformed line.
// A leading UTF-8 byte-order mark is skipped.
std::vector<Assignment> parse(std::string_view text);

// The first regular file ".env" in `start` or in the nearest parent folder that has one.
std::optional<std::filesystem::path> find_nearest(const std::filesystem::path& start);

// Sets every variable of the nearest ".env" above the current folder that is not set already.
// A missing, unreadable or malformed file is not an error: whatever could be read is applied.
void load_nearest();

}  // namespace karvo::dotenv
