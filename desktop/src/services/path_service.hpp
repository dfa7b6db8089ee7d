#pragma once
// Path rules and the application's folders for the page:
//   "plugin:path|dirname"      {path}    the parent folder, "" when there is none
//   "plugin:path|basename"     {path}    the last component, "" for the root
//   "plugin:path|join"         {paths}   joined with "/"; an absolute part starts over
//   "plugin:path|is_absolute"  {path}
//   "plugin:path|app_data_dir", "plugin:path|resource_dir", "plugin:path|download_dir"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kPathServiceName = "path";

struct ServiceFolders {
    std::filesystem::path app_data_dir;
    // The folder of the program file; its "resources" folder holds the edition's files.
    std::filesystem::path resource_dir;
    std::filesystem::path download_dir;
};

std::string parent_folder(std::string_view path);
std::string last_component(std::string_view path);
std::string join_paths(const std::vector<std::string>& parts);

std::shared_ptr<shell::PluginService> make_path_service(ServiceFolders folders);

}  // namespace tembrivol::services
