#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/object_store.hpp"

namespace karvo {

Status flush_objects(const std::filesystem::path& objects_dir) {
    // One flush of the whole file system rather than one per object file and folder: a commit
    // stores thousands of objects, and each separate flush would wait for a journal commit of its
    // own, while this one waits once for all of them.
    const int fd = ::open(objects_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail_io(errno);
    const int result = ::syncfs(fd);
    const int code = errno;
    ::close(fd);
    if (result != 0) return fail_io(code);
    return {};
}

}  // namespace karvo
