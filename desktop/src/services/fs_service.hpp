#pragma once
// Files for the page, inside the file scope only:
//   "plugin:fs|exists"      {path, baseDir?}          whether it exists
//   "plugin:fs|read_file"   {path, baseDir?}          its bytes as base64 text
//   "plugin:fs|write_file"  {path, baseDir?, data}    writes base64 `data` as the whole file,
//                                                     crash-safely (cover images)
//   "plugin:fs|rename"      {from, to}                renames a file or folder; `to` must not exist
//   "plugin:fs|remove"      {path, baseDir?}          removes one file of the application data folder
//                                                     (a cover); true when there was one
// With baseDir "resource" or "appData", `path` is relative to that folder; without, absolute. A
// folder the user picked may be renamed within its parent folder (renaming a project's folder to
// its new name).

#include <memory>

#include "services/file_scope.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kFsServiceName = "fs";

std::shared_ptr<shell::PluginService> make_fs_service(FileScope& scope);

}  // namespace tembrivol::services
