/*
 * Carries the legacy head over to the current head file, unless one is already there.
 */
#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/head.hpp"
#include "karvo/migration.hpp"
#include "karvo/paths.hpp"
#include "utils/metadata_probe.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::reference";
}

Status migrate_head(const Repository& repo) {
    KARVO_TRACE(kTarget, "start migrate_head");
    const auto head_file = paths::head_path(repo);
    KARVO_DEBUG(kTarget, "head_file: {}", head_file.native());
    // An existing head wins over the legacy one, so a repeated run cannot put an old value back.
    if (can_read_metadata(head_file)) {
        KARVO_DEBUG(kTarget, "KARVOHEAD already exists, skip migrate_head");
        return {};
    }
    const auto legacy_head_file = paths::legacy_head_path(repo);
    KARVO_DEBUG(kTarget, "legacy_head_file: {}", legacy_head_file.native());
    auto content = read_file_utf8(legacy_head_file);
    if (!content) return pass_error(content);
    // `head` is a view into `content`, which has to outlive the call to `set_head`. Whitespace at
    // either end, such as a final newline, is not stored.
    const std::string_view head = text::trim(*content);
    KARVO_DEBUG(kTarget, "head: {}", head);
    if (auto written = set_head(repo, head); !written) return written;
    KARVO_TRACE(kTarget, "end migrate_head");
    return {};
}

}  // namespace karvo
