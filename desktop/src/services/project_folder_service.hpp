#pragma once
// Renames a project's folder on disk, for the page's rename and create dialogs:
//   "plugin:project_folder|rename_project_dir"  {from, to}  null
// `from` must be a folder the user picked during this run, the location of a registered project,
// or a folder this service renamed during this run (so that a failed re-registration can put
// the name back); `to` must name a sibling of it (same parent, a plain new name) that does not exist yet.
// Nothing else on disk changes; the project's metadata folder moves with the folder.
//
// A failure is one text "project_folder: <kind>: <detail>", with kind one of
//   not_allowed   the folders are not a registered or picked folder and a sibling name
//   not_found     `from` does not exist or is no folder
//   exists        something is already called `to` (also a non-empty folder in its way)
//   permission    the system refused access
//   busy          the folder is in use
//   cross_device  `to` would lie on another file system
//   failed        any other refusal of the system
// so that the page can choose its own text for the kinds a user can fix.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/file_scope.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kProjectFolderServiceName = "project_folder";

// The locations of the registered projects, read afresh for each call.
using RegisteredLocations = std::function<std::vector<std::string>()>;
RegisteredLocations registered_locations_in(std::filesystem::path app_data_dir);

std::shared_ptr<shell::PluginService> make_project_folder_service(FileScope& scope, RegisteredLocations registered);

}  // namespace tembrivol::services
