#pragma once
// Root reads and writes anything, so a test of refused access runs its work in a child process
// that first gives up root.

#include <filesystem>

namespace karvo::test {

// When running as root: opens the folders above `scratch`, and every file and folder below it, to
// everybody (entries whose permission bits were all removed on purpose stay as they are), then
// becomes the unprivileged user "nobody". Does nothing for another user. False when the user could
// not be changed.
bool give_up_root(const std::filesystem::path& scratch);

}  // namespace karvo::test
