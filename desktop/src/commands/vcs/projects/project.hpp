#pragma once
// A linked project as the interface sees it: built from its origin file on every read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tembrivol::commands {

struct Project {
    std::string id;
    std::optional<std::uint64_t> last_modified;  // whole seconds since 1970, UTC
    std::string location;
    std::string name;
    bool location_existing = false;
    std::string description;
    bool operator==(const Project&) const = default;
};

// An object with the six fields as keys in sorted order; `last_modified` a number or null.
nlohmann::json to_json(const Project& project);

// The name shown for a project registered without one: the last component of its location ("" when
// it has none, ends in "..", or is not UTF-8).
std::string default_project_name(std::string_view location);

}  // namespace tembrivol::commands
