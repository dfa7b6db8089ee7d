#pragma once
// The trash that the tests' garbage collections fill. GLib fixes the user's home and data folders
// the first time it is asked for them and never reads the environment again, so one temporary data
// folder serves the whole test program: it is set before the first test runs, never the user's own.

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace karvo::test {

// <temporary data folder>/Trash.
std::filesystem::path trash_dir();

// Every record of the trash: the name of its ".trashinfo" file -> the trashed file's original path.
// A file trashed twice from one place has two records.
std::map<std::string, std::filesystem::path> trash_records();

// The original path of every file in the trash.
std::set<std::filesystem::path> trashed_paths();

// While it lives, the trash folder is a regular file, so the trash takes nothing.
class BrokenTrash {
public:
    BrokenTrash();
    ~BrokenTrash();
    BrokenTrash(const BrokenTrash&) = delete;
    BrokenTrash& operator=(const BrokenTrash&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace karvo::test
