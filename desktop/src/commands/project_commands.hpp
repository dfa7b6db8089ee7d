#pragma once
// The interface's project commands. Each resolves the application data folder first ("App data
// directory not found" without one) and answers JSON or the registry's failure text.

#include <string>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// An array of the readable projects in the order the registry folder lists them; the records left
// out are logged (this command installs the logging set-up for its run).
TextResult<nlohmann::json> get_projects();
// One project object.
TextResult<nlohmann::json> get_project(const std::string& id);
// The covers folder's path as a string.
TextResult<nlohmann::json> get_project_covers_folder();
// null.
TextResult<nlohmann::json> delete_project(const std::string& id);
// The id exactly as passed.
TextResult<nlohmann::json> rename_project(const std::string& id, const std::string& name);

}  // namespace tembrivol::commands
