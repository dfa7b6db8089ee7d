/*
 * Writes and removes the files that hold references, one file per reference in the folder of its
 * kind. Both operations turn away remote references first, then names that is_safe_reference_name
 * refuses, and only then build a path. The commit text is written as given, without a check that
 * such a commit exists.
 */
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "utils/metadata_probe.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::reference";
namespace fs = std::filesystem;

// Every kind but Tag maps to the local heads, so callers must reject RemoteRef first; otherwise a
// remote reference would land among the heads.
fs::path kind_folder(const Repository& repo, RefType type) {
    return type == RefType::Tag ? paths::tags_dir(repo) : paths::local_heads_dir(repo);
}

}  // namespace

Status update_reference(const Repository& repo, RefType ref_type, std::string_view reference, std::string_view commit) {
    KARVO_SPAN(span, kTarget, "update_reference",
               {{"ref_type", std::string(ref_type_name(ref_type))},
                {"reference", text::quoted(reference)},
                {"commit", text::quoted(commit)}});
    KARVO_TRACE(kTarget, "update_reference on {}", text::quoted(repo.workdir.native()));
    if (ref_type == RefType::RemoteRef) return fail(ErrorCase::PermissionDeniedToTouchRemoteRef);
    if (!is_safe_reference_name(reference)) {
        KARVO_ERROR(kTarget, "refusing reference name {}", text::quoted(reference));
        return fail(ErrorCase::FailedToUpdateReference);
    }

    const fs::path folder = kind_folder(repo, ref_type);
    // The kind folder is made on first use. A failure here is returned as a plain I/O error, not
    // wrapped in FailedToUpdateReference like a failed write.
    if (!can_read_metadata(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fail_io(ec);
    }
    // Joining an absolute path would replace the folder altogether, which is one reason why the
    // name is checked before this.
    const fs::path file = folder / reference;
    KARVO_DEBUG(kTarget, "ref_file: {}", file.native());
    if (auto written = write_file_atomically(file, commit, paths::metadata_temp_dir(repo)); !written) {
        return fail(KarvoError::caused_by(ErrorCase::FailedToUpdateReference, written.error()));
    }
    return {};
}

Status delete_reference(const Repository& repo, const Reference& reference) {
    KARVO_TRACE(kTarget, "delete_reference on {}", text::quoted(repo.workdir.native()));
    if (reference.ref_type == RefType::RemoteRef) return fail(ErrorCase::PermissionDeniedToTouchRemoteRef);
    if (!is_safe_reference_name(reference.name)) {
        KARVO_ERROR(kTarget, "refusing reference name {}", text::quoted(reference.name));
        return fail(ErrorCase::FailedToDeleteReference);
    }
    const fs::path file = kind_folder(repo, reference.ref_type) / reference.name;
    // unlink removes files only: a folder of that name is no reference to delete.
    if (::unlink(file.c_str()) != 0) {
        // errno is read right after unlink, before another call can change it. A file that is
        // already missing counts as a failure too.
        return fail(KarvoError::caused_by(ErrorCase::FailedToDeleteReference, IoError::from_errno(errno)));
    }
    return {};
}

}  // namespace karvo
