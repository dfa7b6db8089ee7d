/*
 * Turns change statuses into text names and back; the reverse lookup compares against the forward
 * function's output, so the spellings live in one place.
 */
#include "karvo/diff_status.hpp"

namespace karvo {

std::string_view diff_status_name(DiffStatus status) {
    switch (status) {
        case DiffStatus::Added: return "Added";
        case DiffStatus::Deleted: return "Deleted";
        case DiffStatus::Modified: return "Modified";
        case DiffStatus::Unchanged: return "Unchanged";
    }
    return "Unchanged";
}

std::optional<DiffStatus> diff_status_from_name(std::string_view name) {
    // A status left out of this list could not be read back.
    for (DiffStatus s : {DiffStatus::Added, DiffStatus::Deleted, DiffStatus::Modified, DiffStatus::Unchanged}) {
        if (diff_status_name(s) == name) return s;
    }
    return std::nullopt;
}

}  // namespace karvo
