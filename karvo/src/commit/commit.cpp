/*
 * Builds a commit's stored text, derives its id by hashing that text, and optionally stores the
 * object, returning the fields together with the id. The two time limits bound what the commit
 * parser accepts when such a text is read back. Nothing here touches references, the index or the
 * active commit, so a caller must move those itself.
 */
#include "karvo/commit.hpp"

#include <fmt/format.h>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "base/time_text.hpp"
#include "commit/commit_text.hpp"
#include "karvo/object_store.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::commit";
}

CommitTime min_commit_time() {
    using namespace std::chrono;
    return CommitTime{sys_days{year::min() / January / 1}};
}

CommitTime max_commit_time() {
    using namespace std::chrono;
    // Adding a day and taking off one millisecond gives 23:59:59.999 on the last day, so that
    // whole day is in range.
    return CommitTime{sys_days{year::max() / December / 31} + days{1} - milliseconds{1}};
}

Result<Commit> Commit::hash_object(std::string tree, std::vector<std::string> parents, CommitTime time,
                                   std::string author, std::string message, const std::filesystem::path& objects_dir,
                                   bool write) {
    KARVO_SPAN(span, kTarget, "hash_object", {});
    // A line feed would split the author line: "A\nB" leaves "B" where the parser demands an empty
    // line.
    if (author.find('\n') != std::string::npos) {
        KARVO_ERROR(kTarget, "author text holds a line feed: {}", text::quoted(author));
        return fail(ErrorCase::InvalidCommitObject);
    }
    auto input = HashInput::from_bytes(commit_text::build(tree, parents, time, author, message));
    auto id = hash_input(input, kCommit);
    if (!id) return pass_error(id);
    std::string hash = id_to_hex(*id);
    // Without `write` the id is still computed, but no object file is made.
    if (write) {
        auto file = object_path(objects_dir, hash);
        if (!file) return pass_error(file);
        if (auto written = write_object(input, *file); !written) return pass_error(written);
    }
    return Commit{std::move(tree), std::move(parents), std::move(author), time, std::move(message), std::move(hash)};
}

std::string diagnostic(const Commit& commit) {
    std::string parents = "[";
    for (std::size_t i = 0; i < commit.parents.size(); ++i) {
        if (i != 0) parents += ", ";
        parents += text::quoted(commit.parents[i]);
    }
    parents += ']';
    return fmt::format("Commit {{ tree: {}, parents: {}, author: {}, time: {}, message: {}, hash: {} }}",
                       text::quoted(commit.tree), parents, text::quoted(commit.author), time_text(commit.time),
                       text::quoted(commit.message), text::quoted(commit.hash));
}

}  // namespace karvo
