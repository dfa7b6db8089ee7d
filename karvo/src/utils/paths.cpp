/*
 * Composes the locations of the repository's own files and judges names met while listing folders.
 * The builders chain: those for refs, marks, objects and single files extend metadata_dir,
 * directly or through refs_dir and marks_dir, so renaming one folder moves what lies below it.
 * They return path values without asking whether anything exists there. The name tests are
 * separate and work on one name at a time, not on a whole path.
 */
#include "karvo/paths.hpp"

namespace karvo::paths {

std::filesystem::path metadata_dir(const std::filesystem::path& workdir) { return workdir / kMetadataDir; }
std::filesystem::path objects_dir(const Repository& repo) { return metadata_dir(repo) / "objects"; }
std::filesystem::path refs_dir(const Repository& repo) { return metadata_dir(repo) / "refs"; }
std::filesystem::path local_heads_dir(const Repository& repo) { return refs_dir(repo) / kLocalHeadsFolder; }
std::filesystem::path tags_dir(const Repository& repo) { return refs_dir(repo) / kTagsFolder; }
// The view is copied into a string to append to it: "index" gives "index.lock".
std::filesystem::path lock_file_path(const Repository& repo, std::string_view name) {
    return metadata_dir(repo) / (std::string(name) + ".lock");
}
std::filesystem::path ignore_file_path(const Repository& repo) { return metadata_dir(repo) / "KARVOIGNORE"; }
std::filesystem::path index_path(const Repository& repo) { return metadata_dir(repo) / "KARVOINDEX"; }
std::filesystem::path index_withdrawals_path(const Repository& repo) {
    return metadata_dir(repo) / "KARVOINDEX-WITHDRAWN";
}
std::filesystem::path legacy_index_path(const Repository& repo) { return metadata_dir(repo) / "index"; }
std::filesystem::path head_path(const Repository& repo) { return metadata_dir(repo) / "KARVOHEAD"; }
std::filesystem::path legacy_head_path(const Repository& repo) { return metadata_dir(repo) / "HEAD"; }
std::filesystem::path active_commit_path(const Repository& repo) { return metadata_dir(repo) / "KARVOACTCMT"; }
std::filesystem::path marks_dir(const Repository& repo) { return metadata_dir(repo) / "marks"; }
std::filesystem::path mark_commits_dir(const Repository& repo) { return marks_dir(repo) / "commits"; }
// Takes the marks folder itself, not a repository; "v1" becomes "v1.json" inside it.
std::filesystem::path mark_file_path(const std::filesystem::path& marks_dir, std::string_view name) {
    std::string file_name(name);
    file_name += ".json";
    return marks_dir / file_name;
}
std::filesystem::path commit_mark_path(const Repository& repo, std::string_view commit_hash) {
    return mark_commits_dir(repo) / std::string(commit_hash);
}
std::filesystem::path rewrite_journal_path(const Repository& repo) { return metadata_dir(repo) / "REWRITE"; }
std::filesystem::path modified_flag_path(const Repository& repo) { return metadata_dir(repo) / "MODIFIED_FLAG"; }
std::filesystem::path metadata_temp_dir(const Repository& repo) { return metadata_dir(repo); }

bool is_workdir_temp_name(std::string_view name) { return name.starts_with(kWorkdirTempPrefix); }

bool is_unlisted_workdir_name(std::string_view name, bool top) {
    if (name == "." || name == "..") return true;
    // These two are passed over only directly in the work directory: "src/.tembrivol" is listed,
    // while the dot names and temporary names are left out at any depth.
    if (top && (name == kMetadataDir || name == ".tembrivol")) return true;
    return is_workdir_temp_name(name);
}
bool is_metadata_name(std::string_view name) { return name == kMetadataDir; }

// Accepts exactly one path component. A NUL is refused because a C path call would stop at it and
// open "a" for "a\0b".
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace karvo::paths
