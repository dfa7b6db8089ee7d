/*
 * Carries out the project commands on the registry below the application data folder. Each method
 * resolves that folder anew and returns its failure before it touches the registry, then calls one
 * registry function and turns the result into JSON. Registry failures pass on as their own text.
 */
#include "commands/app_command_bodies.hpp"

#include "base/logging.hpp"
#include "commands/app_dirs.hpp"
#include "commands/vcs/projects/project_reader.hpp"
#include "commands/vcs/projects/project_removal.hpp"
#include "commands/vcs/projects/project_writer.hpp"
#include "commands/vcs/projects/registry_paths.hpp"

namespace tembrivol::commands {

CommandAnswer AppCommandBodies::get_projects() {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    // The records that the listing leaves out are named in the log, the only place that can show
    // them.
    const auto logging = karvo::log::init_logging();
    // Runs while `logging` is in scope, so keep that object declared before this call even though
    // nothing reads it.
    auto projects = list_projects(*app_dir);
    // This is a failure of the listing as a whole; single records left out do not end up here.
    if (!projects) return fail_text(projects.error());
    // Made an array at once, so that a registry without projects answers [] and not null.
    nlohmann::json answer = nlohmann::json::array();
    for (const Project& project : *projects) answer.push_back(to_json(project));
    return answer;
}

CommandAnswer AppCommandBodies::get_project(const std::string& id) {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    auto project = load_project(*app_dir, id);
    if (!project) return fail_text(project.error());
    return to_json(*project);
}

CommandAnswer AppCommandBodies::get_project_covers_folder() {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    auto folder = projects_covers_dir(*app_dir);
    if (!folder) return fail_text(folder.error());
    return nlohmann::json(*folder);
}

CommandAnswer AppCommandBodies::delete_project(const std::string& id) {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    // Success carries nothing the page needs, so only the failure is looked at and the answer is
    // null.
    if (auto removed = remove_project(*app_dir, id); !removed) return fail_text(removed.error());
    return nlohmann::json(nullptr);
}

CommandAnswer AppCommandBodies::rename_project(const std::string& id, const std::string& name) {
    auto app_dir = resolve_app_data_dir();
    if (!app_dir) return fail_text(app_dir.error());
    auto renamed = rename_project_record(*app_dir, id, name);
    if (!renamed) return fail_text(renamed.error());
    // Answers the value that the registry function returned, not the `id` argument directly.
    return nlohmann::json(*renamed);
}

}  // namespace tembrivol::commands
