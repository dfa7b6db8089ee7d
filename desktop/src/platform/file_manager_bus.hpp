#pragma once
// The folders that the file manager's windows show, from its bus service
// org.freedesktop.FileManager1 (property OpenWindowsWithLocations: window -> location URIs). The
// property is read without auto-start, so polling never launches a file manager; one that does not
// run shows no folders. Locations that are no local folder (trash, recent, network) are dropped.

#include "file_manager/folder_watch.hpp"

namespace tembrivol::platform {

class FileManagerBus final : public file_manager::OpenFolderSource {
public:
    shell::ShellResult<std::vector<std::string>> shown_folders() override;
};

}  // namespace tembrivol::platform
