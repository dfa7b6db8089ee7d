/*
 * Parses JSON while a callback watches the member names, then refuses the value if a name was
 * repeated; parser exceptions become error texts.
 */
#include "utils/strict_json.hpp"

#include <set>
#include <vector>

namespace karvo {

std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text) {
    using nlohmann::json;
    // One set per object still open, innermost last: {"a":1,"b":{"a":2}} passes, {"a":1,"a":2}
    // does not.
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto track_members = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: open_objects.emplace_back(); break;
            case json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open_objects.empty() && duplicate.empty() &&
                    !open_objects.back().insert(parsed.get<std::string>()).second) {
                    duplicate = parsed.get<std::string>();
                }
                break;
            default: break;
        }
        // True keeps the value. Parsing goes on after a duplicate, so a syntax error further on is
        // reported instead of it.
        return true;
    };
    try {
        json value = json::parse(text, track_members);
        if (!duplicate.empty()) return std::unexpected("duplicate field `" + duplicate + "`");
        return value;
    } catch (const json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace karvo
