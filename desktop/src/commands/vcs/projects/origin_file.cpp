/*
 * Converts the record of a linked folder to JSON text and back. Reading accepts two shapes, an
 * object or an array, and both end in one function that checks the types, so the same rules hold
 * for either. Repeated keys are noted by a callback while the parser runs, and the shape is
 * examined only once the whole text has proved to be JSON.
 */
#include "commands/vcs/projects/origin_file.hpp"

#include <set>

#include <nlohmann/json.hpp>

namespace tembrivol::commands {
namespace {

using nlohmann::json;

std::unexpected<std::string> malformed(std::string_view reason) {
    return fail_text("invalid project origin file: " + std::string(reason));
}

// The types are checked before any get<std::string>(), which throws on another type. A null name
// means none, while an empty string is kept as a name.
TextResult<ProjectOriginFile> from_values(const json& location, const json& name, const json& description) {
    if (!location.is_string()) return malformed("`location` is not a string");
    if (!name.is_null() && !name.is_string()) return malformed("`name` is not a string or null");
    if (!description.is_string()) return malformed("`description` is not a string");
    ProjectOriginFile origin{location.get<std::string>(), std::nullopt, description.get<std::string>()};
    if (name.is_string()) origin.name = name.get<std::string>();
    return origin;
}

}  // namespace

TextResult<std::string> origin_file_text(const ProjectOriginFile& origin) {
    // The ordered variant keeps insertion order; plain json would sort "description" to the front.
    nlohmann::ordered_json object;
    object["location"] = origin.location;
    object["name"] = origin.name ? nlohmann::ordered_json(*origin.name) : nlohmann::ordered_json(nullptr);
    object["description"] = origin.description;
    try {
        return object.dump();
    } catch (const json::type_error&) {  // a text that is not UTF-8
        return fail_text(kInvalidUtf8Path);
    }
}

TextResult<ProjectOriginFile> parse_origin_file(std::string_view text) {
    // The tree keeps only the last of repeated keys, so they are caught while parsing.
    bool top_is_object = false;
    std::set<std::string> keys;
    std::optional<std::string> repeated;
    // The outermost object opens at depth 0 and its keys arrive at depth 1, so keys repeated
    // inside a nested value are not counted. For {"name":"a","name":"b"} the second insert fails
    // and `repeated` becomes "name"; later repetitions do not replace it. Returning true keeps
    // each value in the tree.
    const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth == 0 && event == json::parse_event_t::object_start) top_is_object = true;
        if (top_is_object && depth == 1 && event == json::parse_event_t::key && parsed.is_string() &&
            !keys.insert(parsed.get<std::string>()).second && !repeated) {
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    json value;
    try {
        value = json::parse(text, watch_keys);
    } catch (const json::exception&) {
        return malformed("not JSON");
    }
    if (repeated) return malformed("duplicate field `" + *repeated + "`");
    if (value.is_array()) {
        // Here the position gives the meaning, so a record without a name still needs null in the
        // middle.
        if (value.size() != 3) return malformed("expected an array of 3 values");
        return from_values(value[0], value[1], value[2]);
    }
    if (!value.is_object()) return malformed("expected an object");
    // Presence is tested first because operator[] would insert a null for a missing key, and the
    // failure would then speak of a wrong type.
    if (!value.contains("location")) return malformed("missing field `location`");
    if (!value.contains("description")) return malformed("missing field `description`");
    const json none;
    return from_values(value["location"], value.contains("name") ? value["name"] : none, value["description"]);
}

}  // namespace tembrivol::commands
