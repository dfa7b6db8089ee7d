#include "karvo/object_store.hpp"
#include "utils/file_io.hpp"

namespace karvo {

Status flush_objects(const std::filesystem::path& objects_dir) {
    // One flush of the whole file system rather than one per object file and folder: a commit
    // stores thousands of objects, and each separate flush would wait for a journal commit of its
    // own, while this one waits once for all of them.
    return file_io::sync_file_system(objects_dir);
}

}  // namespace karvo
