// Commit text: any bytes give a commit or InvalidCommitObject, line by line in agreement with
// classify_commit_line; a complete commit written out again reads back as the same commit.

#include <array>

#include "commit/commit_text.hpp"
#include "fuzz_check.hpp"
#include "karvo/commit.hpp"

using namespace karvo;

namespace {

bool has_carriage_return(std::string_view text) { return text.find('\r') != std::string_view::npos; }

// The text a commit is stored as; a message read back ends in the line feed the text adds.
std::string stored_text(const Commit& commit) {
    std::string_view message = commit.message;
    if (message.ends_with('\n')) message.remove_suffix(1);
    return commit_text::build(commit.tree, commit.parents, commit.time, commit.author, message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);

    // Every kind of line may follow every other or not; none crashes.
    const std::string_view first_line = text.substr(0, text.find('\n'));
    for (auto previous : {CommitLineKind::Start, CommitLineKind::Tree, CommitLineKind::Parent, CommitLineKind::Time,
                          CommitLineKind::Author, CommitLineKind::Separator, CommitLineKind::Message}) {
        const auto kind = classify_commit_line(previous, first_line);
        if (!kind) FUZZ_CHECK(kind.error().error_case() == ErrorCase::InvalidCommitObject);
    }

    const RawCommit raw{"id", std::string(text)};
    const auto commit = parse_commit(raw);
    if (!commit) {
        FUZZ_CHECK(commit.error().error_case() == ErrorCase::InvalidCommitObject);
        return 0;
    }
    FUZZ_CHECK(commit->hash == "id");
    FUZZ_CHECK(commit->time >= min_commit_time() && commit->time <= max_commit_time());
    // Only a text that reached its message is complete; an empty message and carriage returns
    // (dropped before a line feed) have no one stored form.
    if (commit->message.empty() || has_carriage_return(commit->tree) || has_carriage_return(commit->author) ||
        has_carriage_return(commit->message)) {
        return 0;
    }
    for (const auto& parent : commit->parents) {
        if (has_carriage_return(parent)) return 0;
    }
    const std::string written = stored_text(*commit);
    const auto reread = parse_commit(RawCommit{"id", written});
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *commit);
    FUZZ_CHECK(stored_text(*reread) == written);
    return 0;
}
