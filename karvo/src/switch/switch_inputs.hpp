#pragma once
// What a switch starts from: the work directory as it is, and the target commit's tree.

#include <string>

#include "karvo/error.hpp"
#include "karvo/ignore.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo::switching {

struct SwitchInputs {
    Result<TreeMap> scan;
    // The target's folders and files; the children of each folder, which nothing in a switch asks
    // for, are not listed.
    Result<TreeMap> target;
    // The ignore rules, as the plan takes them.
    IgnoreRules rules;
};

// Scans the work directory (scan_workdir), reads the target commit's tree, taking only a commit
// that a reference reaches (`CommitNotFound` otherwise), and loads the ignore rules. The commit is
// looked up first, here; its tree is then read, and the rule files found, on a thread of their own
// while the scan runs on this one, since neither waits on the other: the scan mostly waits for the
// file system. The rules are read here afterwards, so that every record but the tree read's is
// logged as usual; the tree read logs nothing it does not also return. A caller takes the scan's
// error before the target's, as if the steps had run one after the other.
SwitchInputs scan_and_read_target(const Repository& repo, const std::string& commit_hash);

}  // namespace karvo::switching
