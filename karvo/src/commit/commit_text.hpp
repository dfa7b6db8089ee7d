#pragma once
// The stored text of a commit, built from its fields.

#include <string>
#include <string_view>
#include <vector>

#include "karvo/commit.hpp"

namespace karvo::commit_text {

// "tree T\n", "parent P\n" per parent, "time MS\n", "author A\n", "\n", the message and "\n".
std::string build(std::string_view tree, const std::vector<std::string>& parents, CommitTime time,
                  std::string_view author, std::string_view message);

}  // namespace karvo::commit_text
