#pragma once
// Commit objects: the record of one snapshot, its stored text, and the writer, reader and parser of
// that text.
//
// The text, one line feed after every line:
//   tree <root tree id>
//   parent <id>            (one per parent, none for a first commit)
//   time <signed milliseconds since 1970-01-01T00:00:00Z>
//   author <author text>
//   <empty line>
//   <message>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/error.hpp"

namespace karvo {

// A commit's time: whole milliseconds since 1970 (before 1970 included), the precision it is stored at.
using CommitTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The range of times a stored commit may name: the years -32767 to 32767, which every calendar
// conversion of this library can show. A stored value outside it makes the commit unreadable.
CommitTime min_commit_time();
CommitTime max_commit_time();

struct Commit {
    std::string tree;                  // id of the root tree
    std::vector<std::string> parents;  // in the order of the text's parent lines
    std::string author;
    CommitTime time{};
    std::string message;  // as read back, every line ends with a line feed
    std::string hash;     // the id it was written or read under; never recomputed

    // Builds the commit text, hashes it as kind "commit" and, when `write` is set, stores it in
    // `objects_dir` (an existing object file is left untouched). An author text holding a line feed
    // would make the text unreadable, so it is refused with `InvalidCommitObject` before anything
    // is hashed or written.
    static Result<Commit> hash_object(std::string tree, std::vector<std::string> parents, CommitTime time,
                                      std::string author, std::string message, const std::filesystem::path& objects_dir,
                                      bool write);

    bool operator==(const Commit&) const = default;
};

// The stored text of one commit and the id it was read under.
struct RawCommit {
    std::string hash;
    std::string content;
};

// Reads the object file of `id`. `CommitNotFound` (carrying the id) when there is no such file or
// the id cannot name an object file at all; `Io` when the file cannot be read as UTF-8 text or its
// content does not hash to `id` (a damaged or cut-short object, see read_object).
Result<RawCommit> read_commit_object(const std::filesystem::path& objects_dir, std::string_view id);

// Turns a commit text into a `Commit` whose hash is the raw commit's. A line out of place or a bad
// time line is `InvalidCommitObject`. A text that stops early is accepted: the fields it does not
// reach keep their defaults (empty texts, no parents, the time of parsing).
Result<Commit> parse_commit(const RawCommit& raw);

enum class CommitLineKind { Start, Tree, Parent, Time, Author, Separator, Message };

// The kind of `line` given the kind of the line before it (`Start` for the first line), or
// `InvalidCommitObject` when the line may not follow it.
Result<CommitLineKind> classify_commit_line(CommitLineKind previous, std::string_view line);

// The diagnostic form: Commit { tree: "...", parents: [...], author: "...", time: ..., message: "...", hash: "..." }.
std::string diagnostic(const Commit& commit);

}  // namespace karvo
