/*
 * Builds the list that pairs each service name with a new service, handing every one the parts it
 * works on. Services given the same part share it, so a path that one adds to the file scope is
 * allowed in the others.
 */
#include "services/page_services.hpp"

namespace tembrivol::services {

// The folders are used more than once and are therefore copied, while the launcher, the autostart
// entry and the poster each go to one service and are moved.
std::vector<shell::NamedPlugin> page_services(PageServiceParts parts) {
    return {
        {kOsServiceName, make_os_service()},
        {kAppServiceName, make_app_service()},
        {kPathServiceName, make_path_service(parts.folders)},
        {kFsServiceName, make_fs_service(parts.scope)},
        {kProjectFolderServiceName,
         make_project_folder_service(parts.scope, registered_locations_in(parts.folders.app_data_dir))},
        {kStoreServiceName, make_store_service(parts.stores, parts.scope, parts.windows)},
        {kDialogServiceName, make_dialog_service(parts.dialogs, parts.scope)},
        {kWindowServiceName, make_window_service(parts.windows, parts.window_controls)},
        {kShortcutServiceName, make_shortcut_service(parts.shortcuts, parts.windows)},
        {kOpenerServiceName, make_opener_service(std::move(parts.open_uri))},
        {kAutostartServiceName, make_autostart_service(std::move(parts.autostart))},
        {kWatchServiceName, make_watch_service(parts.windows, std::move(parts.post_to_main))},
    };
}

}  // namespace tembrivol::services
