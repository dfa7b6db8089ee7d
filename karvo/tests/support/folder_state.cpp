/*
 * Moves the process into another folder for the length of a scope, and turns a folder tree into a
 * map of strings that two calls can compare for equality.
 */
#include "support/folder_state.hpp"

#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace karvo::test {

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // lstat reads a link's own time rather than its target's.
        struct ::stat st {};
        ::lstat(entry.path().c_str(), &st);
        // Nanoseconds are not zero-padded: 12 s and 5 ns give " @12.5", a label to compare, not a
        // decimal.
        const std::string stamp = " @" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        result[relative] = (entry.is_directory() ? std::string("<dir>") : read_file(entry.path())) + stamp;
    }
    return result;
}

}  // namespace karvo::test
