#pragma once
// The diagnostic forms in which rewrites log lists.

#include <string>
#include <vector>

#include "karvo/commit.hpp"
#include "karvo/reference.hpp"

namespace karvo::rewrite {

// ["<hash>", "<hash>"]
std::string hash_list(const std::vector<std::string>& hashes);
// [Commit { ... }, Commit { ... }]
std::string commit_list(const std::vector<Commit>& commits);
// [Reference { ... }, Reference { ... }]
std::string reference_list(const std::vector<Reference>& references);

}  // namespace karvo::rewrite
