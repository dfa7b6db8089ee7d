#pragma once
// Rewriting history: rewording a commit and deleting one, each rebasing the commit's descendants.

#include <string>
#include <vector>

#include "karvo/commit_graph.hpp"
#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Writes a copy of `commit_hash` (and, recursively, its descendants) onto `new_parents`; returns the
// new id of `commit_hash`.
Result<std::string> rebase(const CommitMap& graph, const std::string& commit_hash,
                           const std::vector<std::string>& new_parents, const Repository& repo);

Status delete_commit(const Repository& repo, const std::string& commit_hash);

Status edit_commit(const Repository& repo, const std::string& commit_hash, const std::string& new_message);

}  // namespace karvo
