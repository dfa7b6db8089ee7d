#pragma once
// The names a walk of the work directory looks at in one folder, each with its kind: shared by the
// scan and the status check's clean-tree shortcut, so that both pass over the same names and read
// kinds the same way.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "karvo/paths.hpp"

namespace karvo {

struct ListedName {
    std::string_view name;            // valid until the next read of the same folder
    unsigned char type = DT_UNKNOWN;  // DT_DIR, DT_REG, DT_LNK, or DT_FIFO for any other kind
    struct ::stat st {};              // filled only when the listing gave no kind and it was looked up
    bool have_stat = false;
};

enum class ListStep {
    Name,       // `out` holds the next name
    End,        // every name was read
    ReadError,  // the listing failed; `errno` says why
    StatError,  // the kind of `out.name` could not be looked up; `errno` says why, and the walk may go on
};

// Reads the next name of `dir` that the walk does not pass over (see paths::is_unlisted_workdir_name;
// `top` for the work directory itself).
inline ListStep next_listed_name(DIR* dir, bool top, ListedName& out) {
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) return errno != 0 ? ListStep::ReadError : ListStep::End;
        out.name = d->d_name;
        if (paths::is_unlisted_workdir_name(out.name, top)) continue;
        out.type = d->d_type;
        out.have_stat = false;
        if (out.type != DT_UNKNOWN) return ListStep::Name;
        if (::fstatat(::dirfd(dir), d->d_name, &out.st, AT_SYMLINK_NOFOLLOW) != 0) return ListStep::StatError;
        out.have_stat = true;
        const mode_t mode = out.st.st_mode;
        out.type = S_ISDIR(mode) ? DT_DIR : S_ISREG(mode) ? DT_REG : S_ISLNK(mode) ? DT_LNK : DT_FIFO;
        return ListStep::Name;
    }
}

}  // namespace karvo
