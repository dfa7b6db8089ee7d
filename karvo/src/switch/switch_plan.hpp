#pragma once
// What a switch will do to the work directory, worked out and checked before anything is touched.

#include <vector>

#include "karvo/error.hpp"
#include "karvo/ignore.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo::switching {

struct SwitchPlan {
    // Paths the target lacks, contents before their folder. A folder is removed only once emptied:
    // one that still holds what the switch leaves alone stays.
    std::vector<TreePath> removals;
    // Folders of the target to create, parents first.
    std::vector<TreePath> new_folders;
    // Files to write from the target's blobs, new ones and rewritten ones alike.
    std::vector<TreePath> writes;
    // Files of the target that are not written because their path lies in a metadata folder; the
    // index must not describe them.
    std::vector<TreePath> never_written;
    // Folders that stay because they hold something the switch leaves alone.
    PathSet kept_folders;
};

// Compares the target (newer) with the scan (older). Left alone: a path of the work directory that
// an ignore rule matches, or that lies inside an ignored folder; a file of the target that an
// ignore rule matches; anything with a metadata folder's name on its way.
SwitchPlan make_plan(const Repository& repo, const TreeMap& target, const TreeMap& scan, const IgnoreRules& rules);

// Checks that every step of the plan can be done, touching nothing. Fails with
// `InsufficientPermissions` carrying the path when a symbolic link stands where the switch must
// write or remove or on the way to such a path, when something the switch leaves alone stands where
// it must put a file or folder (an ignored file, or a link, in a folder where the target has a
// file), when a folder refuses changes to its entries, or when a file or folder is marked immutable
// or append-only; with `Io` when a stored blob is missing.
Status check_plan(const Repository& repo, const SwitchPlan& plan, const TreeMap& target);

}  // namespace karvo::switching
