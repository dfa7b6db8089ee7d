/*
 * Turns the library's commits, marks and comparison results into the JSON values that commands
 * answer. The small forms are built first and the two answer functions nest them: a comparison
 * entry holds a status and two metas. Paths are tested before they enter an object, and the first
 * bad one ends the whole answer with one fixed text, so a partly filled object is never returned.
 */
#include "commands/json_forms.hpp"

#include "base/text.hpp"
#include "base/time_text.hpp"

namespace tembrivol::commands {
namespace {

using nlohmann::json;

std::unexpected<std::string> invalid_path() { return fail_text(kInvalidUtf8Path); }

// One side of a comparison entry: its meta, or null when that side has no stored object.
TextResult<json> side_json(const std::optional<karvo::DiffMeta>& meta) {
    if (!meta) return json(nullptr);
    return diff_meta_json(*meta);
}

// A JSON array of the values, moved in (a braced list would copy them).
template <class... Values>
json array_of(Values&&... values) {
    json array = json::array();
    (array.push_back(json(std::forward<Values>(values))), ...);
    return array;
}

}  // namespace

// Author and message go in untested. When the commit is part of a command's answer, the dispatcher
// tests every text in that answer and turns invalid UTF-8 into a failure.
json commit_json(const karvo::Commit& commit) {
    json object = json::object();
    object["author"] = commit.author;
    object["hash"] = commit.hash;
    object["message"] = commit.message;
    object["parents"] = commit.parents;
    object["time"] = karvo::time_text(commit.time);
    object["tree"] = commit.tree;
    return object;
}

json commits_json(const std::vector<karvo::Commit>& commits) {
    // Starting from an explicit array makes an empty list answer [] and not null.
    json array = json::array();
    for (const karvo::Commit& commit : commits) array.push_back(commit_json(commit));
    return array;
}

json commit_mark_json(const karvo::Mark& mark) {
    json object = json::object();
    object["color"] = mark.color;
    object["name"] = mark.name;
    return object;
}

json diff_status_json(karvo::DiffStatus status) { return json(karvo::diff_status_name(status)); }

TextResult<json> diff_meta_json(const karvo::DiffMeta& meta) {
    const std::string& object_path = meta.object_path.native();
    // nlohmann::json stores any bytes but by default throws on invalid UTF-8 when it is written
    // out, so the test has to come before the path is stored.
    if (!karvo::text::is_valid_utf8(object_path)) return invalid_path();
    json object = json::object();
    object["is_dir"] = meta.is_dir;
    object["mtime"] = karvo::time_text(meta.mtime);
    object["object_path"] = object_path;
    object["size"] = meta.size;
    return object;
}

TextResult<json> status_answer_json(bool changed, const karvo::StatusMap& status) {
    json paths = json::object();
    for (const auto& [path, path_status] : status) {
        // The path becomes a member name here, and names need valid UTF-8 just as values do.
        if (!karvo::text::is_valid_utf8(path)) return invalid_path();
        paths.emplace(path, diff_status_json(path_status));
    }
    return array_of(changed, std::move(paths));
}

TextResult<json> comparison_answer_json(const karvo::DiffMap& diffs) {
    json paths = json::object();
    for (const auto& [path, entry] : diffs) {
        if (!karvo::text::is_valid_utf8(path)) return invalid_path();
        auto source = side_json(entry.first);
        // An invalid object path is the only way side_json fails, so answering the fixed text
        // loses nothing.
        if (!source) return invalid_path();
        auto target = side_json(entry.second);
        if (!target) return invalid_path();
        // An entry with status "Added" and no first meta becomes ["Added", null, {...}]. The nulls
        // keep the positions fixed, so the target is at index 2 even when the source is missing.
        paths.emplace(path, array_of(diff_status_json(entry.status), std::move(*source), std::move(*target)));
    }
    return paths;
}

}  // namespace tembrivol::commands
