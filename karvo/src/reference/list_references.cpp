#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::reference";
namespace fs = std::filesystem;

// Whether `path` lies inside "heads", "remotes" or "tags" of `refs` (a kind folder itself counts
// when `kind_folder_counts`): only there can a file be a reference, so only there does a failure
// hide one.
bool in_kind_folder(const fs::path& path, const fs::path& refs, bool kind_folder_counts) {
    const fs::path relative = path.lexically_relative(refs);
    auto element = relative.begin();
    if (element == relative.end()) return false;
    const std::string& kind = element->native();
    if (kind != paths::kLocalHeadsFolder && kind != paths::kRemotesFolder && kind != paths::kTagsFolder) return false;
    return kind_folder_counts || std::next(element) != relative.end();
}

// Whether a read failed only because the file is gone.
bool vanished(const KarvoError& error) {
    const IoError* io = error.io_source();
    return io != nullptr && io->code == ENOENT;
}

// What the walk met that it could not read, inside a kind folder or not.
struct Unreadable {
    fs::path path;
    std::string reason;  // a diagnostic form
    bool hides_reference;
    bool is_file;  // a file that is no reference; otherwise a folder or an entry not looked at
};

// Walks "refs" depth first, each folder's entries in the order the file system lists them, with an
// explicit stack of open folders: a folder's contents come right after the folder itself, before
// its next sibling. Calls `on_unreadable` for everything it cannot read, and with `check_targets`
// also for a reference whose target is no commit id; when that answers false the walk stops at
// once. A missing "refs" folder is no failure: a repository before its first commit may have none.
template <class OnUnreadable>
std::vector<Reference> walk_references(const Repository& repo, bool check_targets, OnUnreadable&& on_unreadable) {
    const fs::path refs = paths::refs_dir(repo);
    std::vector<Reference> references;
    std::vector<fs::directory_iterator> open_folders;
    std::error_code ec;
    fs::directory_iterator root(refs, ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory) {
            on_unreadable(Unreadable{refs, KarvoError::io(ec).diagnostic(), true, false});
        }
        return references;
    }
    open_folders.push_back(std::move(root));
    while (!open_folders.empty()) {
        fs::directory_iterator& folder = open_folders.back();
        if (folder == fs::directory_iterator()) {
            open_folders.pop_back();
            continue;
        }
        const fs::directory_entry entry = *folder;
        folder.increment(ec);
        if (ec) {
            // The rest of this folder cannot be read; keep what was listed.
            const fs::path listed = entry.path().parent_path();
            folder = fs::directory_iterator();
            if (!on_unreadable(
                    Unreadable{listed, KarvoError::io(ec).diagnostic(), in_kind_folder(listed, refs, true), false})) {
                return references;
            }
            ec.clear();
        }
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) {
            if (ec != std::errc::no_such_file_or_directory &&
                !on_unreadable(Unreadable{entry.path(), KarvoError::io(ec).diagnostic(),
                                          in_kind_folder(entry.path(), refs, false), false})) {
                return references;
            }
            ec.clear();
            continue;
        }
        if (fs::is_directory(status)) {
            fs::directory_iterator inner(entry.path(), ec);
            if (!ec) {
                open_folders.push_back(std::move(inner));
            } else if (ec == std::errc::no_such_file_or_directory) {
                ec.clear();
            } else {
                if (!on_unreadable(Unreadable{entry.path(), KarvoError::io(ec).diagnostic(),
                                              in_kind_folder(entry.path(), refs, true), false})) {
                    return references;
                }
                ec.clear();
            }
        } else if (fs::is_regular_file(status)) {
            auto reference = parse_reference(entry.path(), refs);
            if (reference && check_targets) {
                if (auto id = hash_bytes(reference->target); !id) reference = fail(std::move(id.error()));
            }
            if (reference) {
                references.push_back(std::move(*reference));
            } else if (vanished(reference.error())) {
                // Deleted or replaced by a rewrite since the folder was listed: no longer there.
                continue;
            } else if (!on_unreadable(Unreadable{entry.path(), reference.error().diagnostic(),
                                                 in_kind_folder(entry.path(), refs, false), true})) {
                return references;
            }
        }
    }
    return references;
}

}  // namespace

std::vector<Reference> list_references(const Repository& repo) {
    KARVO_TRACE(kTarget, "list_references on {}", text::quoted(repo.workdir.native()));
    return walk_references(repo, false, [](const Unreadable& unreadable) {
        // Folders that cannot be listed are passed over quietly; files are named.
        if (unreadable.is_file) KARVO_WARN(kTarget, "failed to parse ref: {}", text::quoted(unreadable.path.native()));
        return true;
    });
}

Result<std::vector<Reference>> read_references(const Repository& repo) {
    KARVO_TRACE(kTarget, "read_references on {}", text::quoted(repo.workdir.native()));
    std::optional<Unreadable> hidden;
    auto references = walk_references(repo, true, [&](Unreadable unreadable) {
        if (!unreadable.hides_reference) {
            if (unreadable.is_file)
                KARVO_WARN(kTarget, "failed to parse ref: {}", text::quoted(unreadable.path.native()));
            return true;
        }
        hidden = std::move(unreadable);
        return false;
    });
    if (hidden) {
        KARVO_ERROR(kTarget, "cannot read reference {}: {}", text::quoted(hidden->path.native()), hidden->reason);
        return fail(ErrorCase::FailedToParseReference);
    }
    return references;
}

}  // namespace karvo
