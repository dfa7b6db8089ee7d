/*
 * Opens a scratch folder to everybody while the process is still root, and only then changes the
 * process's group and user for good.
 */
#include "support/without_root.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace karvo::test {

bool give_up_root(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) return true;
    for (auto dir = scratch; dir != dir.root_path(); dir = dir.parent_path()) ::chmod(dir.c_str(), 0777);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(scratch, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) continue;
        if ((info.st_mode & 0777) == 0) continue;
        ::chmod(it->path().c_str(), S_ISDIR(info.st_mode) ? 0777 : 0666);
    }
    constexpr uid_t kNobody = 65534;
    // The group goes first: once setuid has succeeded, the process may no longer change its group.
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace karvo::test
