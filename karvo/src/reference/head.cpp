/*
 * Keeps two small text files of a repository: the head, which holds a reference name, and the
 * active commit, which holds a commit id. The head is resolved to a commit by matching its text
 * against the listed references; the active commit is filled in from that result when its file
 * cannot be read. Comparing the two tells whether the head is detached.
 */
#include "karvo/head.hpp"

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "utils/metadata_probe.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::reference";
}

Result<std::string> get_head(const Repository& repo) {
    KARVO_TRACE(kTarget, "get_head on {}", text::quoted(repo.workdir.native()));
    auto content = read_file_utf8(paths::head_path(repo));
    // Whatever stopped the read, callers see only this case.
    if (!content) return fail(ErrorCase::HeadNotFound);
    return std::string(text::trim(*content));
}

Status set_head(const Repository& repo, std::string_view reference) {
    // The name is not checked against the existing references; an unknown one shows up only when
    // `get_head_commit` finds no match.
    KARVO_SPAN(span, kTarget, "set_head", {{"reference", text::quoted(reference)}});
    KARVO_TRACE(kTarget, "set_head on {}", text::quoted(repo.workdir.native()));
    if (auto written = write_file_atomically(paths::head_path(repo), reference, paths::metadata_temp_dir(repo));
        !written) {
        return fail(KarvoError::caused_by(ErrorCase::FailedToSetHead, written.error()));
    }
    return {};
}

Result<std::string> get_head_commit(const Repository& repo) {
    KARVO_TRACE(kTarget, "get_head_commit on {}", text::quoted(repo.workdir.native()));
    auto head = get_head(repo);
    if (!head) return pass_error(head);
    for (auto& reference : list_references(repo)) {
        // The whole name must match, byte for byte.
        if (reference.name == *head) {
            KARVO_DEBUG(kTarget, "head commit: {}", reference.target);
            return std::move(reference.target);
        }
    }
    return fail(ErrorCase::FailedToGetActiveCommit);
}

Result<std::string> get_active_commit(const Repository& repo) {
    const auto file = paths::active_commit_path(repo);
    if (!can_read_metadata(file)) {
        auto head_commit = get_head_commit(repo);
        if (!head_commit) return pass_error(head_commit);
        // So this getter can write to the repository, and a failed write fails the call although
        // the commit is known.
        KARVO_TRY(write_active_commit(repo, *head_commit));
        return head_commit;
    }
    auto content = read_file_utf8(file);
    if (!content) return fail(ErrorCase::ActiveCommitNotFound);
    return std::string(text::trim(*content));
}

Status write_active_commit(const Repository& repo, std::string_view commit) {
    return write_file_atomically(paths::active_commit_path(repo), commit, paths::metadata_temp_dir(repo));
}

bool is_head_detached(const Repository& repo) {
    const auto head_commit = get_head_commit(repo);
    const auto active_commit = get_active_commit(repo);
    // A failed lookup on either side also counts as detached.
    return !(head_commit && active_commit && *head_commit == *active_commit);
}

}  // namespace karvo
