/*
 * Keeps the time of a project's last change as the write time of a flag file, so no content has to
 * be read or written. A missing flag starts with the metadata folder's time, and an update then
 * moves it to the present. Updates obtain the path through the same function that creates the
 * flag, so the check of the folder text holds for them too.
 */
#include "commands/vcs/projects/modified_flag.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/logging.hpp"
#include "commands/folder_text.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "karvo/paths.hpp"
#include "karvo/repository.hpp"

namespace tembrivol::commands {

std::optional<std::uint64_t> modified_time_secs(const std::filesystem::path& path) {
    struct stat st {};
    // A negative time would wrap in the unsigned result: -1 would become 18446744073709551615.
    if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

std::expected<std::filesystem::path, karvo::IoError> modified_flag_file(const std::filesystem::path& project_folder) {
    // A record from before folder texts were checked may hold one that names no single folder:
    // the flag would land in whatever folder the process runs in.
    if (!is_absolute_folder_text(project_folder.native())) {
        return std::unexpected(karvo::IoError::custom("InvalidInput", "not an absolute folder path"));
    }
    const karvo::Repository project{.config = {}, .workdir = project_folder};
    std::filesystem::path flag = karvo::paths::modified_flag_path(project);
    // Taken before the flag is created inside the folder, which would move the folder's time.
    const std::optional<std::uint64_t> folder_time = modified_time_secs(karvo::paths::metadata_dir(project));

    struct stat st {};
    // An existing entry returns here with its time untouched, so repeated reads do not alter the
    // recorded change. lstat does not follow links, so even a dangling link counts as present.
    if (::lstat(flag.c_str(), &st) == 0) return flag;
    const int fd = ::open(flag.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(karvo::IoError::from_errno(errno));
    if (folder_time) {
        // The first element is the access time, which is left alone; the second is the write time.
        const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                                   {.tv_sec = static_cast<time_t>(*folder_time), .tv_nsec = 0}};
        // A failure here is only logged: the flag exists by now and simply keeps its creation
        // time.
        if (::futimens(fd, times) != 0) {
            KARVO_ERROR(kProjectsLogTarget, "modified_flag_file error: {}",
                        karvo::IoError::from_errno(errno).diagnostic());
        }
    }
    ::close(fd);
    return flag;
}

void update_last_modified_timestamp(const std::filesystem::path& project_folder) {
    // A flag created by this call briefly carries the folder's older time, which the utimensat
    // below replaces.
    auto flag = modified_flag_file(project_folder);
    if (!flag) return;
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = 0, .tv_nsec = UTIME_NOW}};
    if (::utimensat(AT_FDCWD, flag->c_str(), times, 0) != 0) {
        KARVO_ERROR(kProjectsLogTarget, "update_last_modified_timestamp error: {}",
                    karvo::IoError::from_errno(errno).diagnostic());
    }
}

}  // namespace tembrivol::commands
