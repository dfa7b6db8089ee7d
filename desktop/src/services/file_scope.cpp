/*
 * Decides which paths the page may reach: those under the app data folder, files directly in the
 * resources folder, and whatever the user picked. Paths are resolved through links before they are
 * compared, so a link inside an allowed folder that points elsewhere is judged by its target. The
 * mutex guards only the picked list; the two folders are not changed after construction.
 */
#include "services/file_scope.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace tembrivol::services {
namespace fs = std::filesystem;

// An empty result means failure, and the callers treat it as not allowed.
fs::path resolve_links(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return {};
    // weakly_canonical leaves ".." in the part that does not exist; a path that climbs there is
    // judged by its lexical form, which can only be shorter.
    return resolved.lexically_normal();
}

// Compares whole components, not characters: /data/app2 is not within /data/app, because "app2"
// differs from "app".
bool is_within(const fs::path& path, const fs::path& root) {
    if (root.empty() || path.empty()) return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return std::all_of(p, path.end(), [](const fs::path& part) { return part != ".."; });
}

FileScope::FileScope(fs::path app_data_dir, fs::path resource_dir)
    : app_data_dir_(std::move(app_data_dir)), resource_dir_(std::move(resource_dir)) {}

// Answers the resolved path, the one that was actually checked.
commands::TextResult<fs::path> FileScope::resolve(const fs::path& path) const {
    const auto refused = [&] { return commands::fail_text("path not allowed: " + karvo::text::quoted(path.string())); };
    if (!path.is_absolute()) return refused();
    const fs::path resolved = resolve_links(path);
    if (resolved.empty()) return refused();
    if (is_within(resolved, resolve_links(app_data_dir_))) return resolved;
    const fs::path resources = resolve_links(resource_dir_ / "resources");
    // The parent must be the folder itself: resources/a.txt passes, resources/sub/a.txt does not.
    if (resolved.parent_path() == resources && is_within(resolved, resources)) return resolved;
    std::lock_guard lock(mutex_);
    for (const auto& picked : picked_) {
        if (is_within(resolved, picked)) return resolved;
    }
    return refused();
}

// A picked folder admits everything below it, a picked file only itself.
void FileScope::add_picked(const fs::path& path) {
    const fs::path resolved = resolve_links(path);
    if (resolved.empty() || !resolved.is_absolute()) return;
    std::lock_guard lock(mutex_);
    if (std::ranges::find(picked_, resolved) == picked_.end()) picked_.push_back(resolved);
}

// Looks for an exact match, so a file inside a picked folder gives false.
bool FileScope::is_picked(const fs::path& path) const {
    const fs::path resolved = resolve_links(path);
    std::lock_guard lock(mutex_);
    return std::ranges::find(picked_, resolved) != picked_.end();
}

}  // namespace tembrivol::services
