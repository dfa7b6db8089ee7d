/*
 * Walks the work directory, removing and counting stale temporary files, and stops at the first
 * error.
 */
#include "switch/leftover_parts.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"

namespace karvo::switching {

Result<std::size_t> remove_leftover_parts(const Repository& repo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(repo.workdir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return fail_io(ec);
    const fs::path metadata = paths::metadata_dir(repo);
    std::size_t removed = 0;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return fail_io(ec);
        if (it.depth() == 0 && it->path() == metadata) {
            // The continue alone skips just this entry; the walk would still descend into it.
            it.disable_recursion_pending();
            continue;
        }
        auto gone = remove_if_stale_temp_file(it->path(), paths::kWorkdirTempPrefix);
        if (!gone) return pass_error(gone);
        if (*gone) ++removed;
    }
    // A failed increment leaves the end iterator, so the loop ends before its own check sees the
    // error.
    if (ec) return fail_io(ec);
    return removed;
}

}  // namespace karvo::switching
