/*
 * Builds the tray menu for a locale and turns tray events into mode changes or the end of the
 * process. The item ids tie both halves together: the menu is built with the same constants that
 * the event handler compares against.
 */
#include "shell/tray_menu.hpp"

#include <map>

#include "shell/locale.hpp"
#include "shell/window_modes.hpp"

namespace tembrivol::shell {
namespace {

using LabelTable = std::map<std::string, std::string, std::less<>>;

LabelTable tray_labels(bool chinese) {
    if (chinese) {
        return {{std::string(kOpenMainItem), "打开主界面"},
                {std::string(kOpenMiniItem), "切换mini模式"},
                {std::string(kQuitItem), "退出Orvashel"}};
    }
    return {{std::string(kOpenMainItem), "Full Mode"},
            {std::string(kOpenMiniItem), "Mini Mode"},
            {std::string(kQuitItem), "Quit"}};
}

// An id without a label gets an empty text but stays a normal item, because only an empty id makes
// a separator.
TrayMenuEntry item(const LabelTable& labels, std::string_view id) {
    const auto label = labels.find(id);
    return {std::string(id), label == labels.end() ? std::string() : label->second, true};
}

}  // namespace

TrayMenu build_tray_menu(const std::string& locale) {
    const LabelTable labels = tray_labels(is_chinese_locale(locale));
    // The default-constructed entry has an empty id and so is the separator before the quit item.
    return TrayMenu{
        std::string(kTrayIcon),
        {item(labels, kOpenMainItem), item(labels, kOpenMiniItem), TrayMenuEntry{}, item(labels, kQuitItem)}};
}

void on_tray_event(AppHandle& app, const TrayEvent& event) {
    using enum TrayEvent::Kind;
    // The item id counts only for MenuItem events, so an id left in an event of another kind has
    // no effect.
    if (event.kind == IconActivated || (event.kind == MenuItem && event.item_id == kOpenMainItem)) {
        (void)open_main_mode(app, std::nullopt, std::nullopt);
    } else if (event.kind == MenuItem && event.item_id == kOpenMiniItem) {
        (void)open_mini_mode(app, false, std::nullopt);
    } else if (event.kind == MenuItem && event.item_id == kQuitItem) {
        app.process.end_process(0);
    }
}

}  // namespace tembrivol::shell
