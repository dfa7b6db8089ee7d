#include "gc/object_files.hpp"

#include <system_error>

#include "base/text.hpp"

namespace karvo::gc {
namespace {

namespace fs = std::filesystem;

// The entry's own kind, a link not followed. The walk already knows it for most file systems, so
// these ask the disk nothing.
bool is_directory_entry(const fs::directory_entry& entry) {
    std::error_code ec;
    return !entry.is_symlink(ec) && !ec && entry.is_directory(ec) && !ec;
}

bool is_regular_entry(const fs::directory_entry& entry) {
    std::error_code ec;
    return !entry.is_symlink(ec) && !ec && entry.is_regular_file(ec) && !ec;
}

// Calls `visit` for each entry of `folder` that can be read; a folder that cannot be listed, or
// the rest of one that fails part way, gives nothing more.
template <typename Visit>
void for_each_entry(const fs::path& folder, Visit visit) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) visit(*it);
}

}  // namespace

std::vector<ObjectFile> list_object_files(const std::filesystem::path& objects_dir) {
    std::vector<ObjectFile> files;
    for_each_entry(objects_dir, [&](const fs::directory_entry& folder) {
        const std::string prefix = folder.path().filename().native();
        if (prefix.size() != 2 || !text::is_valid_utf8(prefix) || !is_directory_entry(folder)) return;
        for_each_entry(folder.path(), [&](const fs::directory_entry& file) {
            const std::string name = file.path().filename().native();
            if (!text::is_valid_utf8(name) || !is_regular_entry(file)) return;
            files.push_back(ObjectFile{file.path(), prefix + name});
        });
    });
    return files;
}

}  // namespace karvo::gc
