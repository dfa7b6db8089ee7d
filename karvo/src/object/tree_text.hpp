#pragma once
// The text of a tree object: one line per entry with an id, "tree <id> <name>" for subfolders first,
// then "blob <id> <name>" for files, and the line-feed rule that makes a folder with unhashed entries
// end in a line feed.

#include <span>
#include <string>
#include <string_view>

#include "karvo/error.hpp"
#include "karvo/tree.hpp"

namespace karvo::tree_text {

// Whether a stored name stays inside its folder: not empty, not "." or "..", no "/" and no NUL.
// Backslash and colon are ordinary characters here.
bool is_safe_name(std::string_view name);

// Whether a name can be written into a tree text and read back unchanged: a safe name, valid UTF-8,
// without line feed or carriage return.
bool is_storable_name(std::string_view name);

// Whether the name holds a line feed or a carriage return, which would end its line in a tree text.
// Asked of every name a walk lists: a plain loop, not a library search per character.
inline bool has_line_break(std::string_view name) {
    for (const char c : name) {
        if (c == '\n' || c == '\r') return true;
    }
    return false;
}

// The text of one folder from its subfolder and file entries, each group already in path order.
// Entries without an id are not written but still count for the line feeds. A written name that
// cannot be stored fails with `InvalidTreePath`.
Result<std::string> build(std::span<const ObjectRecord* const> subfolders, std::span<const ObjectRecord* const> files);

// The records of a tree text (valid UTF-8); `FailedToParseObjectRecord` for a malformed line.
Result<TreeEntries> parse(std::string_view text);

}  // namespace karvo::tree_text
