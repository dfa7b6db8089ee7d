/*
 * Holds the single steps of replacing one commit by another, each usable alone. A step stops at
 * its first failure and does not undo what it has already written. The object store is flushed
 * before a reference or the active-commit file is written, so that neither names a commit whose
 * object has not been flushed.
 */
#include "rewrite/commit_moves.hpp"

#include <unistd.h>

#include <cerrno>

#include "karvo/head.hpp"
#include "karvo/logging.hpp"
#include "karvo/marks.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"

namespace karvo::rewrite {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::rebase";
}

Status move_references(const Repository& repo, const std::vector<Reference>& references, std::string_view new_hash) {
    if (references.empty()) return {};
    if (auto flushed = flush_objects(paths::objects_dir(repo)); !flushed) return flushed;
    for (const auto& reference : references) {
        KARVO_DEBUG(kTarget, "update reference: {}", diagnostic(reference));
        // On a failure, the references handled earlier in the loop already point at the new commit
        // and stay there.
        if (auto moved = update_reference(repo, reference.ref_type, reference.name, new_hash); !moved) return moved;
        KARVO_DEBUG(kTarget, "updated reference: {}", diagnostic(reference));
    }
    return {};
}

Status move_mark(const Repository& repo, std::string_view old_hash, std::string_view new_hash) {
    const auto mark = get_commit_mark(repo, old_hash);
    if (!mark) return {};
    // The new mark is set before the old one goes: a failure in between leaves both commits marked
    // rather than losing the mark.
    if (auto set = set_commit_mark(repo, mark->name, new_hash); !set) return set;
    return unset_commit_mark(repo, old_hash);
}

Status move_active_commit(const Repository& repo, std::string_view old_hash, std::string_view new_hash) {
    auto active = get_active_commit(repo);
    if (!active) return fail(std::move(active.error()));
    KARVO_DEBUG(kTarget, "active commit: {}", *active);
    // Another commit being active is the normal case of nothing to do, and succeeds.
    if (*active != old_hash) return {};
    KARVO_DEBUG(kTarget, "update active commit: {}", new_hash);
    if (auto flushed = flush_objects(paths::objects_dir(repo)); !flushed) return flushed;
    return write_active_commit(repo, new_hash);
}

Status remove_commit_object(const Repository& repo, std::string_view hash) {
    auto file = object_path(paths::objects_dir(repo), hash);
    if (!file) return fail(std::move(file.error()));
    if (::unlink(file->c_str()) != 0) return fail_io(errno);
    return {};
}

}  // namespace karvo::rewrite
