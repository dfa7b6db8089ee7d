#pragma once
// References: small files under ".karvo/refs/heads", "remotes" and "tags", each naming one commit.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

enum class RefType { LocalHead, RemoteRef, Tag };

struct Reference {
    std::string name;    // path of the file below its kind folder, "/" between nested folders
    std::string target;  // the file's text trimmed of white space: a commit id, never validated
    RefType ref_type;

    bool operator==(const Reference&) const = default;
};

std::string_view ref_type_name(RefType type);
// Reference { name: "...", target: "...", ref_type: LocalHead }
std::string diagnostic(const Reference& reference);

// Every reference below "refs", depth first, each folder in the order the file system lists it.
// Never fails: unreadable folders are passed over, unreadable or misplaced files are left out with a
// warning.
std::vector<Reference> list_references(const Repository& repo);

// The same list for what must see all of history (listing it, rewriting it, collecting garbage),
// where a reference left out would hide its whole line. A file or folder inside a kind folder that
// cannot be read, or a file there that is no reference (not UTF-8, a name that is not UTF-8, a
// target that is not a commit id), fails with `FailedToParseReference`, after an error record
// naming its path and the reason; so does a
// "refs" that exists but cannot be listed. A missing "refs" is an empty list, and files outside the
// kind folders are left out with a warning, as by `list_references`.
Result<std::vector<Reference>> read_references(const Repository& repo);

// The reference stored at `file`, which lies below `refs_dir`. `Io` when the file cannot be read as
// UTF-8 text; `FailedToParseReference` when it does not lie in a kind folder.
Result<Reference> parse_reference(const std::filesystem::path& file, const std::filesystem::path& refs_dir);

// Points the local head or tag `reference` at `commit`, creating or replacing its file crash-safely.
// Remote references are never written (`PermissionDeniedToTouchRemoteRef`). A name that could lead
// outside its kind folder (empty, absolute, a "." or ".." component, a NUL) is refused with
// `FailedToUpdateReference`.
Status update_reference(const Repository& repo, RefType ref_type, std::string_view reference, std::string_view commit);

// Removes the file of a local head or tag; `FailedToDeleteReference` when it cannot be removed (also
// when it is already gone, or when the name could lead outside its kind folder).
Status delete_reference(const Repository& repo, const Reference& reference);

// Whether `name` names a file inside a kind folder: relative, components neither empty nor "." nor
// "..", no NUL.
bool is_safe_reference_name(std::string_view name);

}  // namespace karvo
