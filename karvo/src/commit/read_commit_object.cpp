#include "base/text.hpp"
#include "karvo/commit.hpp"
#include "karvo/object_store.hpp"
#include "utils/metadata_probe.hpp"
#include "utils/read_file.hpp"

namespace karvo {

Result<RawCommit> read_commit_object(const std::filesystem::path& objects_dir, std::string_view id) {
    // Ids come from reference files and commit texts, so an id that cannot name an object file in
    // the store (too short, or leading outside it) is simply a commit that does not exist.
    auto file = object_path(objects_dir, id);
    if (!file) return fail(ErrorCase::CommitNotFound, std::string(id));
    auto content = read_object(*file, id, kCommit);
    if (!content) {
        // Only after a failure ask why: a file whose metadata cannot be read is no commit at all,
        // one that exists but cannot be read is a damaged store. The common case costs no stat.
        if (!can_read_metadata(*file)) return fail(ErrorCase::CommitNotFound, std::string(id));
        return pass_error(content);
    }
    if (!text::is_valid_utf8(*content)) {
        return fail(KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")));
    }
    return RawCommit{std::string(id), std::move(*content)};
}

}  // namespace karvo
