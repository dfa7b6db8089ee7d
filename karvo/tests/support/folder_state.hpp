#pragma once
// Folder helpers for tests: a current folder changed for one test, and a snapshot of a folder tree
// to show that an operation changed nothing.

#include <filesystem>
#include <map>
#include <string>

namespace karvo::test {

// Changes the process's current folder and changes it back.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path saved_;
};

// Every entry below `folder`: relative path -> content (or "<dir>" for a folder) and modification
// time, so that creating, rewriting or removing anything shows up.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

}  // namespace karvo::test
