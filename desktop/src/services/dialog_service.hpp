#pragma once
// File and folder choosers for the page; a chosen path joins the file scope for the rest of the run:
//   "plugin:dialog|open"  {directory?, title?, defaultPath?, filters?: [{name, extensions}]}
//                         the chosen file (or folder, with directory true), null when cancelled
//   "plugin:dialog|save"  {title?, defaultPath?}  the chosen path, null when cancelled

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/file_scope.hpp"
#include "shell/plugin_registry.hpp"

namespace tembrivol::services {

inline constexpr const char* kDialogServiceName = "dialog";

struct FileFilter {
    std::string name;
    // Without the dot: "png".
    std::vector<std::string> extensions;
};

struct FileDialogRequest {
    enum class Kind { OpenFile, OpenFolder, Save };
    Kind kind = Kind::OpenFile;
    std::string title;
    std::string default_path;
    std::vector<FileFilter> filters;
    // The window the dialog belongs to.
    std::string window_label;
};

using DialogAnswer = std::function<void(std::optional<std::string> chosen)>;

// Shows choosers; main thread only. `answer` runs once, on the main thread.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual void ask(const FileDialogRequest& request, DialogAnswer answer) = 0;
};

std::shared_ptr<shell::PluginService> make_dialog_service(DialogHost& host, FileScope& scope);

}  // namespace tembrivol::services
