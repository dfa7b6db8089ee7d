#pragma once
// Which files the page may reach through the file, store and asset services: everything below the
// application data folder, the files directly in the resource folder's "resources", and what the
// user picked in a dialog during this run (a picked folder with everything below it). A path is
// judged after its links and ".." are resolved, so neither can lead out of an allowed folder.

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

class FileScope {
public:
    FileScope(std::filesystem::path app_data_dir, std::filesystem::path resource_dir);

    // The resolved path when `path` is absolute and allowed; else an error text naming it.
    commands::TextResult<std::filesystem::path> resolve(const std::filesystem::path& path) const;

    // Allows `path` (and, for a folder, everything below it) from now on.
    void add_picked(const std::filesystem::path& path);
    // Whether `path` resolves to exactly a path that the user picked.
    bool is_picked(const std::filesystem::path& path) const;

    const std::filesystem::path& app_data_dir() const { return app_data_dir_; }
    const std::filesystem::path& resource_dir() const { return resource_dir_; }

private:
    std::filesystem::path app_data_dir_;
    std::filesystem::path resource_dir_;
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> picked_;
};

// The absolute path with links and "." / ".." resolved as far as it exists; the rest joined
// lexically. Empty when it cannot be worked out.
std::filesystem::path resolve_links(const std::filesystem::path& path);

// Whether `path` is `root` or lies below it (both resolved already).
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace tembrivol::services
