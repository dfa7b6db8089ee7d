#pragma once
// Test helpers: a temporary folder removed afterwards, an environment variable set for one test and
// restored afterwards, and small file helpers.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace karvo::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with no value, unsets) a variable through karvo::env and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Changes the process's current folder and changes it back.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder);
    ~ScopedCurrentDir();

private:
    std::filesystem::path saved_;
};

void write_file(const std::filesystem::path& path, std::string_view contents);
std::string read_file(const std::filesystem::path& path);

// Every entry below `folder` (relative path -> file content, or "<dir>" for a folder), with
// modification times, so that a test can show that an operation changed nothing.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

}  // namespace karvo::testing
