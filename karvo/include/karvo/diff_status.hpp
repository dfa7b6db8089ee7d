#pragma once
// The status of one path when two folder trees are compared; stored by its name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace karvo {

enum class DiffStatus : std::uint8_t { Added, Deleted, Modified, Unchanged };

// "Added", "Deleted", "Modified" or "Unchanged".
std::string_view diff_status_name(DiffStatus status);

// The status with that exact name, or none.
std::optional<DiffStatus> diff_status_from_name(std::string_view name);

}  // namespace karvo
