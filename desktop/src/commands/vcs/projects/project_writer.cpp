/*
 * Writes the registry's records, one file per project with the id as its name. Adding derives the
 * id from the location and refuses one that is already taken, while renaming reads the present
 * record and replaces the file under the same id. Both build the whole text before writing, so a
 * text JSON cannot carry leaves the registry unchanged.
 */
#include "commands/vcs/projects/project_writer.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "commands/vcs/projects/origin_file.hpp"
#include "commands/vcs/projects/project_reader.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "karvo/atomic_file.hpp"

namespace tembrivol::commands {

TextResult<std::string> add_project_origin_file(const std::filesystem::path& app_data_dir, const std::string& location,
                                                const std::optional<std::string>& name) {
    std::string id = project_id(location);
    const std::filesystem::path path = projects_dir(app_data_dir) / id;
    struct stat st {};
    // Answers the usual repeat early; lstat makes even a dangling link count as taken.
    if (::lstat(path.c_str(), &st) == 0) return fail_text(kAlreadyLinked);

    auto text = origin_file_text(ProjectOriginFile{.location = location, .name = name, .description = ""});
    if (!text) return fail_text(text.error());
    // The temporary file stays out of "projects", where every file is taken for a project.
    if (auto created = karvo::create_file_atomically(path, *text, app_data_dir); !created) {
        // The file may have appeared since the lstat above, so an EEXIST from the creation gets
        // the same answer.
        const karvo::IoError* io = created.error().io_source();
        if (io != nullptr && io->code == EEXIST) return fail_text(kAlreadyLinked);
        return fail_text(os_error_text(created.error()));
    }
    return id;
}

TextResult<std::string> rename_project_record(const std::filesystem::path& app_data_dir, std::string_view id,
                                              const std::string& name) {
    const auto path = origin_file_path(app_data_dir, id);
    if (!path) return fail_text(kNotAFile);
    // Read for the location and description, which go back unchanged. The name it returns may be a
    // default made from the location and is not used.
    auto project = read_project(*path);
    if (!project) return fail_text(project.error());
    auto text = origin_file_text(
        ProjectOriginFile{.location = project->location, .name = name, .description = project->description});
    if (!text) return fail_text(text.error());
    if (auto written = karvo::write_file_atomically(*path, *text, app_data_dir); !written) {
        return fail_text(os_error_text(written.error()));
    }
    return std::string(id);
}

}  // namespace tembrivol::commands
