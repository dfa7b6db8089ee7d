/*
 * Keeps marks, each a name with a color, and their links to commits as small files. A definition
 * is a JSON file found by the mark's name, and a marked commit has a file, found by its hash,
 * whose text is the name of its mark. Looking up a commit's mark therefore reads two files in
 * turn, and a break anywhere along that chain yields no mark. Hashes from callers and names read
 * back from disk are checked as plain file names before they become part of a path.
 */
#include "karvo/marks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"
#include "utils/read_file.hpp"
#include "utils/strict_json.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::mark";

// False for every stat failure, so a path that exists but cannot be reached counts as missing too.
bool metadata_readable(const std::filesystem::path& path) {
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Status create_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // Missing parents are created as well, and a folder that already exists is no error, so
    // another process may create it first.
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail_io(ec);
    return {};
}

Status refuse_hash(std::string_view commit_hash) {
    return fail(ErrorCase::InvalidHashString, std::string(commit_hash));
}

}  // namespace

std::expected<Mark, std::string> mark_from_json(std::string_view text) {
    auto value = parse_json_strict(text);
    if (!value) return std::unexpected(value.error());
    if (!value->is_object()) return std::unexpected("invalid type: expected struct Mark");
    Mark mark;
    // Both members are required and must be strings; members with other names are ignored here.
    for (const char* member : {"name", "color"}) {
        const auto found = value->find(member);
        if (found == value->end()) return std::unexpected(std::string("missing field `") + member + "`");
        if (!found->is_string())
            return std::unexpected(std::string("invalid type for `") + member + "`: expected a string");
        (std::string_view(member) == "name" ? mark.name : mark.color) = found->get<std::string>();
    }
    return mark;
}

Result<std::string> mark_json(const Mark& mark) {
    try {
        // Put together by hand to keep name ahead of color, since a default nlohmann object sorts
        // its keys. dump still quotes and escapes each value, and throws on text that is not valid
        // UTF-8.
        return "{\n  \"name\": " + nlohmann::json(mark.name).dump() +
               ",\n  \"color\": " + nlohmann::json(mark.color).dump() + "\n}";
    } catch (const nlohmann::json::exception& e) {
        KARVO_ERROR(kTarget, "failed to serialize mark: {}", e.what());
        return fail(ErrorCase::FailedToSaveMark, mark.name);
    }
}

Status save_mark(const Mark& mark, const std::filesystem::path& marks_dir, const std::filesystem::path& temp_dir) {
    if (!paths::is_plain_file_name(mark.name)) {
        KARVO_ERROR(kTarget, "failed to serialize mark: name {} is not a plain file name", text::quoted(mark.name));
        return fail(ErrorCase::FailedToSaveMark, mark.name);
    }
    auto json = mark_json(mark);
    if (!json) return fail(json.error());
    return write_file_atomically(paths::mark_file_path(marks_dir, mark.name), *json, temp_dir);
}

Status init_marks(const Repository& repo) {
    const std::filesystem::path marks_dir = paths::marks_dir(repo);
    if (!metadata_readable(marks_dir)) {
        if (auto s = create_folder(marks_dir); !s) return s;
    }
    for (const Mark& mark : kDefaultMarks) {
        // A definition already on disk is kept, so an edited default survives another call, while
        // a deleted one is written again.
        if (metadata_readable(paths::mark_file_path(marks_dir, mark.name))) continue;
        if (auto s = save_mark(mark, marks_dir, paths::metadata_temp_dir(repo)); !s) return s;
    }
    return {};
}

std::optional<Mark> get_commit_mark(const Repository& repo, std::string_view commit_hash) {
    if (!paths::is_plain_file_name(commit_hash)) return std::nullopt;
    const std::filesystem::path commit_file = paths::commit_mark_path(repo, commit_hash);
    if (!metadata_readable(commit_file)) return std::nullopt;
    // The whole text, untrimmed, is the name: "red\n" names no definition.
    auto name = read_file_utf8(commit_file);
    if (!name || !paths::is_plain_file_name(*name)) return std::nullopt;
    auto definition = read_file_utf8(paths::mark_file_path(paths::marks_dir(repo), *name));
    if (!definition) return std::nullopt;
    auto mark = mark_from_json(*definition);
    if (!mark) {
        KARVO_ERROR(kTarget, "failed to deserialize mark: {}", mark.error());
        return std::nullopt;
    }
    return std::move(*mark);
}

Status set_commit_mark(const Repository& repo, std::string_view mark_name, std::string_view commit_hash) {
    if (!paths::is_plain_file_name(commit_hash)) return refuse_hash(commit_hash);
    const std::filesystem::path commits_dir = paths::mark_commits_dir(repo);
    if (!metadata_readable(commits_dir)) {
        if (auto s = create_folder(commits_dir); !s) return s;
    }
    // The name is written without a trailing newline, because get_commit_mark compares nothing and
    // trims nothing: it uses the whole text.
    return write_file_atomically(paths::commit_mark_path(repo, commit_hash), mark_name, paths::metadata_temp_dir(repo));
}

Status unset_commit_mark(const Repository& repo, std::string_view commit_hash) {
    if (!paths::is_plain_file_name(commit_hash)) return refuse_hash(commit_hash);
    // ENOENT means the commit had no mark, which is already the wanted result, so unsetting twice
    // succeeds.
    if (::unlink(paths::commit_mark_path(repo, commit_hash).c_str()) != 0 && errno != ENOENT) {
        return fail_io(errno);
    }
    return {};
}

}  // namespace karvo
