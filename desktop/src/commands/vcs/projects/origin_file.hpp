#pragma once
// The stored record of one linked folder: its origin file in "projects".

#include <optional>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

struct ProjectOriginFile {
    std::string location;             // the folder, as registered
    std::optional<std::string> name;  // none when no name was given
    std::string description;
    bool operator==(const ProjectOriginFile&) const = default;
};

// Compact JSON with the keys "location", "name", "description" in this order, no trailing line
// feed. Fails with "path contains invalid UTF-8 characters" for a text JSON cannot carry.
TextResult<std::string> origin_file_text(const ProjectOriginFile& origin);

// Reads an object (keys in any order, unknown keys skipped, "name" missing or null for none) or an
// array of the three values in order. A repeated key, a missing "location" or "description" or a
// value of another type is answered "invalid project origin file: " with the reason.
TextResult<ProjectOriginFile> parse_origin_file(std::string_view text);

}  // namespace tembrivol::commands
