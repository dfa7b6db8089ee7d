#pragma once
// The folders that the file manager's windows show, from its bus service
// org.freedesktop.FileManager1 (property OpenWindowsWithLocations: window -> location URIs; GNOME
// Files offers it, the other file managers that own the name do not). The property is read without
// auto-start, so polling never launches a file manager. No session bus, no owner of the name, or an
// owner without the property: no folder can be read, which is not an error. Locations that are no
// local folder (trash, recent, network) are dropped.

#include <string>

#include "file_manager/foreground_folder_watcher.hpp"

namespace tembrivol::platform {

class FileManagerBus final : public file_manager::OpenFolderSource {
public:
    // `bus_address` names a bus to use instead of the session bus (tests).
    explicit FileManagerBus(std::string bus_address = {}) : bus_address_(std::move(bus_address)) {}
    commands::TextResult<file_manager::ShownFolders> shown_folders() override;

private:
    std::string bus_address_;
};

}  // namespace tembrivol::platform
