/*
 * Gathers the service headers and declares the function that turns a set of host parts into the
 * list of named services.
 */
#pragma once
// Every service that the pages call, under the names they call them by.

#include <vector>

#include "services/app_info_service.hpp"
#include "services/autostart_service.hpp"
#include "services/dialog_service.hpp"
#include "services/file_scope.hpp"
#include "services/fs_service.hpp"
#include "services/key_value_stores.hpp"
#include "services/opener_service.hpp"
#include "services/path_service.hpp"
#include "services/project_folder_service.hpp"
#include "services/shortcut_service.hpp"
#include "services/store_service.hpp"
#include "services/watch_service.hpp"
#include "services/window_service.hpp"
#include "shell/app_main.hpp"

namespace tembrivol::services {

// The reference members are borrowed: what they refer to must outlive the services built from
// them, as these keep using it between calls. The other members belong to the struct and are
// copied or moved into the services.
struct PageServiceParts {
    ServiceFolders folders;
    FileScope& scope;
    KeyValueStores& stores;
    shell::WindowHost& windows;
    WindowControls& window_controls;
    DialogHost& dialogs;
    ShortcutHost& shortcuts;
    UriLauncher open_uri;
    AutostartEntry autostart;
    MainThreadPoster post_to_main;
};

std::vector<shell::NamedPlugin> page_services(PageServiceParts parts);

}  // namespace tembrivol::services
