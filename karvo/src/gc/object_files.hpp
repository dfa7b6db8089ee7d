#pragma once
// The files of the object store that are named by an object id.

#include <filesystem>
#include <string>
#include <vector>

namespace karvo::gc {

struct ObjectFile {
    std::filesystem::path path;
    std::string id;  // the folder's two characters followed by the file's name
};

// Every regular file directly inside a two-byte folder of `objects_dir`, in walk order. Links are
// not followed and count as nothing; a file or folder whose name is not UTF-8 is no object; files at
// any other depth are none of the store's objects. Entries that cannot be read are passed over.
std::vector<ObjectFile> list_object_files(const std::filesystem::path& objects_dir);

}  // namespace karvo::gc
