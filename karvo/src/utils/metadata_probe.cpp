/*
 * Asks with a single stat, so a dangling link counts as absent.
 */
#include "utils/metadata_probe.hpp"

#include <sys/stat.h>

namespace karvo {

bool can_read_metadata(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace karvo
