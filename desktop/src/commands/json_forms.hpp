#pragma once
// The JSON values that the repository commands answer for the library's records. Object members
// come in byte order of their names (nlohmann::json's default object is a std::map of std::string,
// which compares bytes as unsigned), times are UTC time texts, and a path that JSON cannot carry
// fails the whole answer rather than reaching the page mangled.

#include <vector>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"
#include "karvo/commit.hpp"
#include "karvo/diff.hpp"
#include "karvo/marks.hpp"

namespace tembrivol::commands {

// {"author", "hash", "message", "parents", "time", "tree"}
nlohmann::json commit_json(const karvo::Commit& commit);
// An array of commits in the list's order.
nlohmann::json commits_json(const std::vector<karvo::Commit>& commits);
// {"color", "name"}
nlohmann::json commit_mark_json(const karvo::Mark& mark);
// "Added", "Deleted", "Modified" or "Unchanged".
nlohmann::json diff_status_json(karvo::DiffStatus status);
// {"is_dir", "mtime", "object_path", "size"}; fails on an object path that is not UTF-8.
TextResult<nlohmann::json> diff_meta_json(const karvo::DiffMeta& meta);

// The answer of "need_commit": [changed, {path: status}]. Fails on a path that is not UTF-8.
TextResult<nlohmann::json> status_answer_json(bool changed, const karvo::StatusMap& status);
// The answer of "diff_commits": {path: [status, source meta or null, target meta or null]}. Fails on
// a path that is not UTF-8.
TextResult<nlohmann::json> comparison_answer_json(const karvo::DiffMap& diffs);

}  // namespace tembrivol::commands
