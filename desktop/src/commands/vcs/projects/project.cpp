#include "commands/vcs/projects/project.hpp"

#include "base/text.hpp"

namespace tembrivol::commands {

nlohmann::json to_json(const Project& project) {
    // nlohmann::json keeps object keys sorted, which is the order the interface receives.
    nlohmann::json object = nlohmann::json::object();
    object["description"] = project.description;
    object["id"] = project.id;
    object["last_modified"] = project.last_modified ? nlohmann::json(*project.last_modified) : nlohmann::json(nullptr);
    object["location"] = project.location;
    object["location_existing"] = project.location_existing;
    object["name"] = project.name;
    return object;
}

std::string default_project_name(std::string_view location) {
    // Components as a path walk sees them: empty ones and "." fall away, ".." names nothing.
    std::string_view last;
    std::size_t start = 0;
    while (start <= location.size()) {
        const std::size_t end = std::min(location.find('/', start), location.size());
        const std::string_view part = location.substr(start, end - start);
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    if (last.empty() || last == ".." || !karvo::text::is_valid_utf8(last)) return "";
    return std::string(last);
}

}  // namespace tembrivol::commands
