#pragma once
// The status against the active commit in one walk: each folder of the work directory listed beside
// its stored tree, each file matched to its index entry by size and modification second, so that
// neither side becomes a map of full paths unless the caller needs the work directory's map.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "karvo/diff.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo {

struct WalkedChanges {
    // What the scan compared with the stored tree would call Added, Deleted or Modified, a folder
    // present on both sides left out, before the ignore rules.
    StatusMap changes;
    // With `with_map`: the scan's map of the work directory (the same folders, files, ids and
    // stamps), and each folder whose content is exactly its stored tree's carries that tree's id, so
    // that a commit need not write it again. Only the folders without an id, the ones a commit
    // writes, have their children listed.
    TreeMap workdir;
    // Every ".karvoignore" that find_ignore_files would find: those the walk listed and those of the
    // folders at the top that it passes over (these only with `with_map` or changes, the two cases
    // in which the rules are read).
    std::vector<std::filesystem::path> rule_files;
};

// The work directory against the stored tree `tree_id`. Racily clean files (and files whose entry a
// switch withdrew) are hashed without being stored, as the scan does. None when the walk cannot
// tell alone, and then the scan and the full comparison decide and report: a switch's record of
// withdrawn entries, an index not in the form the library writes, a stored tree that cannot be read
// or whose records are out of order, a folder that cannot be listed, a name no tree text can hold.
// Writes nothing and logs nothing: every case that would log goes to the full comparison.
std::optional<WalkedChanges> walk_changes(const Repository& repo, std::string_view tree_id, bool with_map);

}  // namespace karvo
