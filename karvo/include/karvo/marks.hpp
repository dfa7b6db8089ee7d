#pragma once
// Colour marks: named colours defined by files in ".karvo/marks", and at most one mark per commit,
// recorded in ".karvo/marks/commits/<commit hash>" as the mark's name.

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

struct Mark {
    std::string name;   // also the stem of its definition file's name
    std::string color;  // "#rrggbb" in the defaults
    bool operator==(const Mark&) const = default;
};

// Every repository has these, created in this order.
inline const std::array<Mark, 3> kDefaultMarks = {{
    {"red", "#ff0000"},
    {"green", "#00ff00"},
    {"yellow", "#ffff00"},
}};

// The definition file's text: an indented two-member JSON object ("name" then "color").
// `FailedToSaveMark` when a text cannot be written as JSON (it is not UTF-8).
Result<std::string> mark_json(const Mark& mark);

// A definition file's JSON: an object whose "name" and "color" are texts (other members are
// ignored), or the reader's error text.
std::expected<Mark, std::string> mark_from_json(std::string_view text);

// Writes the mark's definition file in `marks_dir`, replacing an existing one; the file is written
// beside `temp_dir` and renamed into place. `FailedToSaveMark` (logged) when the mark cannot be
// written as JSON or its name is not a plain file name; `Io` when writing fails.
Status save_mark(const Mark& mark, const std::filesystem::path& marks_dir, const std::filesystem::path& temp_dir);

// Creates the marks folder when it is missing, then every default mark whose file is missing.
// Files that exist are left alone whatever they hold. The first failure is returned (`Io`).
Status init_marks(const Repository& repo);

// The mark of a commit, or none: every failure (no mark, unreadable files, a definition that is not
// a mark, a hash or stored name that is not a plain file name) reads as none.
std::optional<Mark> get_commit_mark(const Repository& repo, std::string_view commit_hash);

// Records `mark_name` as the commit's mark, replacing an earlier one. Neither the mark nor the
// commit has to exist. `InvalidHashString` for a hash that is not a plain file name (nothing is
// touched); `Io` when writing fails.
Status set_commit_mark(const Repository& repo, std::string_view mark_name, std::string_view commit_hash);

// Removes the commit's mark; success when it has none. `InvalidHashString` for a hash that is not a
// plain file name; `Io` when removing fails.
Status unset_commit_mark(const Repository& repo, std::string_view commit_hash);

}  // namespace karvo
