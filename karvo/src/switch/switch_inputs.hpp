#pragma once
// What a switch starts from: the work directory as it is, and the target commit's tree.

#include <string>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo::switching {

struct SwitchInputs {
    Result<TreeMap> scan;
    // The target's folders and files; the children of each folder, which nothing in a switch asks
    // for, are not listed.
    Result<TreeMap> target;
};

// Scans the work directory (scan_workdir) and reads the target commit's tree, taking only a commit
// that a reference reaches (`CommitNotFound` otherwise). The commit is looked up first, here; its
// tree is then read on a thread of its own while the scan runs on this one, since neither waits on
// the other: the scan mostly waits for the file system. The scan's records and the look-up's are
// logged as usual; the tree read logs nothing it does not also return. A caller takes the scan's
// error before the target's, as if the two had run one after the other.
SwitchInputs scan_and_read_target(const Repository& repo, const std::string& commit_hash);

}  // namespace karvo::switching
