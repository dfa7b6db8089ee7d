/*
 * Builds projects from the registry folder in layers: an id becomes a path, the file's bytes
 * become a record, and the record is completed with facts from the disk such as whether the folder
 * exists and when it last changed. Failures travel up as text, except that a missing change time
 * is only logged and the listing logs and skips a bad record. Because the change time comes from
 * the flag file, a read may write to the project's folder.
 */
#include "commands/vcs/projects/project_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/folder_text.hpp"
#include "commands/vcs/projects/modified_flag.hpp"
#include "commands/vcs/projects/registry_paths.hpp"

namespace tembrivol::commands {
namespace {

// The whole file, or the system's error number.
std::expected<std::string, int> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno);
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal can interrupt the read before any data arrives; that is no failure, so it
            // is tried again.
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ::close(fd);
            return std::unexpected(code);
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace

TextResult<ProjectOriginFile> read_origin_file(const std::filesystem::path& origin_file) {
    struct stat st {};
    // The type is checked before opening, since opening a named pipe for reading would block until
    // a writer came.
    if (::stat(origin_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail_text(kNotAFile);
    auto content = read_whole_file(origin_file);
    if (!content) return fail_text(os_error_text(content.error()));
    // Checked ahead of the parser, which would report bad bytes merely as "not JSON".
    if (!karvo::text::is_valid_utf8(*content)) return fail_text("stream did not contain valid UTF-8");
    return parse_origin_file(*content);
}

TextResult<Project> read_project(const std::filesystem::path& origin_file) {
    auto origin = read_origin_file(origin_file);
    if (!origin) return fail_text(origin.error());
    std::string id = origin_file.filename().native();
    // The id ends up in JSON, which cannot carry a name that is not UTF-8. A path ending in "/"
    // has an empty file name.
    if (id.empty() || !karvo::text::is_valid_utf8(id)) return fail_text(kNotAFile);

    Project project;
    project.id = std::move(id);
    struct stat st {};
    // A location that is not absolute names no folder of its own; asking would answer for a folder
    // relative to wherever the process runs.
    project.location_existing = is_absolute_folder_text(origin->location) && ::stat(origin->location.c_str(), &st) == 0;
    // Without a flag, for instance when the folder is gone, the project is still returned and
    // `last_modified` stays empty.
    if (auto flag = modified_flag_file(origin->location)) {
        project.last_modified = modified_time_secs(*flag);
    } else {
        KARVO_ERROR(kProjectsLogTarget, "modified_flag_file error: {}", flag.error().diagnostic());
    }
    // Must come before the move of `location` below, from which the default is derived:
    // "/home/u/site/" gives "site".
    project.name = origin->name ? *origin->name : default_project_name(origin->location);
    project.location = std::move(origin->location);
    project.description = std::move(origin->description);
    return project;
}

TextResult<Project> load_project(const std::filesystem::path& app_data_dir, std::string_view id) {
    const auto path = origin_file_path(app_data_dir, id);
    if (!path) return fail_text(kNotAFile);
    return read_project(*path);
}

TextResult<std::vector<Project>> list_projects(const std::filesystem::path& app_data_dir) {
    std::vector<Project> projects;
    std::error_code ec;
    std::filesystem::directory_iterator it(projects_dir(app_data_dir), ec);
    if (ec) return fail_text(os_error_text(ec));
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        auto project = read_project(it->path());
        if (!project) {
            // The list is all the interface shows: one bad record must not hide the others.
            KARVO_ERROR(kProjectsLogTarget, "unreadable project record left out: {}: {}",
                        karvo::text::quoted(it->path().native()), project.error());
            continue;
        }
        projects.push_back(std::move(*project));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if it were
    // finished. Only `ec` shows that the listing was cut short, and the partial list is then
    // dropped.
    if (ec) return fail_text(os_error_text(ec));
    return projects;
}

}  // namespace tembrivol::commands
