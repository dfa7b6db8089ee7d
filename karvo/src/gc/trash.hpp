#pragma once
// The user's trash (the freedesktop trash, reached through GIO): files moved there can be restored
// from the file manager.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace karvo::gc {

// Moves each file to the trash, in order. Stops at the first file the trash does not take and
// answers the trash's message; that file and the ones after it stay where they are. Nothing is ever
// deleted outright, also not where the file system has no trash.
std::expected<void, std::string> move_to_trash(const std::vector<std::filesystem::path>& files);

}  // namespace karvo::gc
