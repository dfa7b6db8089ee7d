/*
 * Converts diff statuses to and from their exact, case-sensitive names.
 */
#include <array>

#include "karvo/diff.hpp"

namespace karvo {
namespace {
// The position is the enum's numeric value, so the order must match DiffStatus.
constexpr std::array<std::string_view, 4> kNames = {"Added", "Deleted", "Modified", "Unchanged"};
}

std::string_view diff_status_name(DiffStatus status) { return kNames[static_cast<std::size_t>(status)]; }

std::optional<DiffStatus> diff_status_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<DiffStatus>(i);
    }
    return std::nullopt;
}

}  // namespace karvo
