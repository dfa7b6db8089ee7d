#include <system_error>
#include <vector>

#include "karvo/logging.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/text.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::reference";
namespace fs = std::filesystem;
}  // namespace

std::vector<Reference> list_references(const Repository& repo) {
    KARVO_TRACE(kTarget, "list_references on {}", text::quoted(repo.workdir.native()));
    const fs::path refs = paths::refs_dir(repo);
    std::vector<Reference> references;

    // Depth first with an explicit stack of open folders: a folder's contents are listed right
    // after the folder itself, before its next sibling. Folders that cannot be listed are skipped.
    std::vector<fs::directory_iterator> open_folders;
    std::error_code ec;
    fs::directory_iterator root(refs, ec);
    if (ec) return references;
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
            folder = fs::directory_iterator();
            ec.clear();
        }
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) {
            ec.clear();
            continue;
        }
        if (fs::is_directory(status)) {
            fs::directory_iterator inner(entry.path(), ec);
            if (ec) ec.clear();
            else open_folders.push_back(std::move(inner));
        } else if (fs::is_regular_file(status)) {
            auto reference = parse_reference(entry.path(), refs);
            if (reference) references.push_back(std::move(*reference));
            else KARVO_WARN(kTarget, "failed to parse ref: {}", text::quoted(entry.path().native()));
        }
    }
    return references;
}

}  // namespace karvo
