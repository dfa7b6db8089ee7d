/*
 * Copies a folder tree depth first, with a stack of open directory iterators that each carry the
 * folder their entries go to. Both paths are resolved and compared before the first write, because
 * a target inside the source would keep feeding the walk with its own output. After that each
 * entry is recreated as a link, descended into or copied as a file, and the first error returns
 * straight out of the loop.
 */
#include "commands/utils/copy_dir.hpp"

#include <filesystem>
#include <vector>

#include "base/text.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;

// Whether `inner` is `outer` or lies below it; both are canonical.
bool is_same_or_inside(const fs::path& inner, const fs::path& outer) {
    // Compares whole components, not text: "/a/bc" is not inside "/a/b", although the strings
    // share a prefix. Equal paths run out together and count as inside.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Creates the folder when nothing is at its path; an existing entry is used as it is.
TextResult<void> ensure_folder(const fs::path& folder) {
    std::error_code ec;
    // An entry whose status cannot be read also falls through, which leaves it to
    // create_directories to report the error.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found && !ec) return {};
    fs::create_directories(folder, ec);
    if (ec) return fail_text(os_error_text(ec));
    return {};
}

// Recreates the link `link` as `destination`, replacing anything there but a folder.
TextResult<void> copy_link(const fs::path& link, const fs::path& destination) {
    std::error_code ec;
    const fs::file_status existing = fs::symlink_status(destination, ec);
    // copy_symlink fails where an entry already exists, so a file or link is removed first. A
    // folder is left in place, and copy_symlink then reports the conflict.
    if (existing.type() != fs::file_type::not_found && existing.type() != fs::file_type::directory) {
        fs::remove(destination, ec);
        if (ec) return fail_text(os_error_text(ec));
    }
    fs::copy_symlink(link, destination, ec);
    if (ec) return fail_text(os_error_text(ec));
    return {};
}

// One folder under way: how far its listing has got, and the folder that receives its entries.
struct Level {
    fs::directory_iterator entries;
    fs::path target;
};

}  // namespace

TextResult<void> copy_dir_recursive(const std::string& source, const std::string& target) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return fail_text(kSourceNotADirectory);
    const fs::path canonical_source = fs::canonical(source, ec);
    if (ec) return fail_text(os_error_text(ec));
    const fs::path absolute_target = fs::absolute(target, ec);
    if (ec) return fail_text(os_error_text(ec));
    // The target may not exist yet, so only its existing part is resolved and the rest is
    // normalised. It is made absolute first, since a relative result could never match the
    // canonical source. With source "/a/b", a target "/a/b/../b/new" becomes "/a/b/new" and is
    // refused.
    const fs::path canonical_target = fs::weakly_canonical(absolute_target, ec);
    if (ec) return fail_text(os_error_text(ec));
    if (is_same_or_inside(canonical_target, canonical_source)) return fail_text(kTargetInsideSource);

    if (auto made = ensure_folder(target); !made) return made;
    // An explicit stack in place of recursion: deep trees cannot exhaust the call stack.
    std::vector<Level> levels;
    levels.push_back({fs::directory_iterator(source, ec), fs::path(target)});
    if (ec) return fail_text(os_error_text(ec));
    while (!levels.empty()) {
        Level& level = levels.back();
        // A finished iterator equals a default-constructed one. Popping it resumes the parent
        // folder, whose iterator has already moved past this subfolder.
        if (level.entries == fs::directory_iterator()) {
            levels.pop_back();
            continue;
        }
        const fs::directory_entry entry = *level.entries;
        const fs::path destination = level.target / entry.path().filename();
        // The iterator advances before the entry is handled, because the push_back below may
        // reallocate `levels` and leave `level` dangling. `entry` and `destination` are copies for
        // the same reason, and `level` must not be used after the push.
        level.entries.increment(ec);
        if (ec) return fail_text(os_error_text(ec));

        const fs::file_status own = fs::symlink_status(entry.path(), ec);
        if (ec) return fail_text(os_error_text(ec));
        const bool is_link = fs::is_symlink(own);
        const bool points_to_folder = fs::is_directory(entry.path(), ec);  // a dangling link is no folder
        if (is_link && points_to_folder) {
            if (auto copied = copy_link(entry.path(), destination); !copied) return copied;
        } else if (points_to_folder) {
            if (!karvo::text::is_valid_utf8(entry.path().native())) return fail_text(kInvalidUtf8Path);
            if (auto made = ensure_folder(destination); !made) return made;
            fs::directory_iterator inner(entry.path(), ec);
            if (ec) return fail_text(os_error_text(ec));
            levels.push_back({std::move(inner), destination});
        } else {
            // A link to a file also arrives here; copy_file follows it, so the target receives the
            // content and not a link. A dangling link fails here and ends the copy.
            fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, ec);
            if (ec) return fail_text(os_error_text(ec));
        }
    }
    return {};
}

TextResult<nlohmann::json> copy_dir(const std::string& source, const std::string& target) {
    if (auto copied = copy_dir_recursive(source, target); !copied) return fail_text(copied.error());
    return nlohmann::json(nullptr);
}

}  // namespace tembrivol::commands
