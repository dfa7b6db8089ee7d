/*
 * Joins the menu files and the folder watcher to the running application, with both taking what
 * they need from the same Parts.
 */
#include "file_manager/file_manager_integration.hpp"

#include <thread>

#include "file_manager/context_menu_files.hpp"

namespace tembrivol::file_manager {

commands::TextResult<void> FileManagerIntegration::add_context_menu() {
    if (parts_.program.empty()) return commands::fail_text("the program's path is unknown");
    const std::string locale = shell::get_system_locale(parts_.env, parts_.out);
    const std::string label(shell::is_chinese_locale(locale) ? kChineseLabel : kEnglishLabel);
    if (auto written = write_menu_files(context_menu_files(label, parts_.program, parts_.data_home)); !written) {
        return written;
    }
    // Comes after the successful write, so a failed one leaves the other label's script usable.
    remove_menu_files(replaced_menu_files(label, parts_.data_home));
    parts_.out << "Context menu items added!\n" << std::flush;
    return {};
}

void FileManagerIntegration::start_foreground_folder_watcher() {
    // The thread gets its own copy of the parts, yet out and active in it are still references, so
    // both objects must outlive the detached thread.
    std::thread([parts = parts_] {
        auto foreground = parts.make_foreground();
        auto folders = parts.make_folders();
        watch_foreground_folder_forever(*foreground, *folders, parts.active, parts.out);
    }).detach();
}

}  // namespace tembrivol::file_manager
