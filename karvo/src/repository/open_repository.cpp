#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/logging.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/ignore.hpp"
#include "karvo/marks.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "repository/dotenv.hpp"

namespace karvo {
namespace {

Status create_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail_io(ec);
    return {};
}

// Lays out a new metadata folder. Creates nothing beyond these four steps: the first index and the
// head come from later operations.
Status initialize_metadata(const Repository& repo) {
    if (auto s = create_folder(paths::metadata_dir(repo)); !s) return s;
    if (auto s = create_folder(paths::objects_dir(repo)); !s) return s;
    if (auto s = create_folder(paths::refs_dir(repo)); !s) return s;
    return write_file_atomically(paths::ignore_file_path(repo), kDefaultIgnoreRules, paths::metadata_temp_dir(repo));
}

}  // namespace

Result<Repository> open_repository(const std::filesystem::path& path, bool initialize) {
    KARVO_SPAN(span, "karvo::karvo_lib", "open_repository", {{"initialize", initialize ? "true" : "false"}});

    dotenv::load_nearest();
    const std::filesystem::path metadata = paths::metadata_dir(path);

    auto config = load_config();
    if (!config) return fail(config.error());

    Repository repo{std::move(*config), path};
    struct ::stat st {};
    // Any existing entry counts as present, whatever its kind; the marks step below reports a
    // metadata "folder" that is not one.
    if (::stat(metadata.c_str(), &st) != 0) {
        if (!initialize) return fail(ErrorCase::ProjectNotFound);
        if (auto s = initialize_metadata(repo); !s) {
            // A half-laid metadata folder would pass for a project at the next try, which would then
            // skip the layout and leave the project without its ignore rules: it goes with the failure.
            std::error_code ignored;
            std::filesystem::remove_all(metadata, ignored);
            return fail(s.error());
        }
    }

    if (auto s = init_marks(repo); !s) return fail(s.error());
    return repo;
}

}  // namespace karvo
