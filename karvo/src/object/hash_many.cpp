#include <oneapi/tbb/parallel_for.h>

#include <chrono>
#include <optional>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/object_store.hpp"
#include "object/object_write_back.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::utils::hash_object";

// "1.5s" for one second and five milliseconds: the millisecond part is written without padding.
std::string elapsed_text(std::chrono::steady_clock::duration elapsed) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return fmt::format("{}.{}s", ms / 1000, ms % 1000);
}
}  // namespace

std::vector<Result<HashedFile>> hash_files(const std::vector<std::string>& paths, std::string_view kind, bool write,
                                           const std::filesystem::path& objects_dir) {
    const auto start = std::chrono::steady_clock::now();
    // Every slot is written by its task; the placeholder only makes the vector.
    std::vector<Result<HashedFile>> results(paths.size(), fail(ErrorCase::Unknown));
    std::optional<detail::ObjectWriteBack> write_back;
    if (write) write_back.emplace(objects_dir);
    oneapi::tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t i) {
        auto hashed = detail::hash_object(std::filesystem::path(paths[i]), kind, write, objects_dir,
                                          write_back ? &*write_back : nullptr);
        if (hashed)
            results[i] = HashedFile{hashed->id, hashed->stamp};
        else
            results[i] = pass_error(hashed);
    });
    if (write_back) {
        // A lost write may have been any of the run's objects: none of them is vouched for.
        if (auto written = write_back->finish(); !written) {
            for (auto& result : results) {
                if (result) result = std::unexpected(written.error());
            }
        }
    }

    // Logged here rather than on the workers: the log set-up belongs to the calling thread.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!results[i]) {
            KARVO_ERROR(kTarget, "[hash_object] {}, err {}", text::lossy_utf8(paths[i]), results[i].error().display());
        }
    }
    KARVO_INFO(kTarget, "Hashed {} objects in {}", paths.size(),
               elapsed_text(std::chrono::steady_clock::now() - start));
    return results;
}

HashedPaths hash_many(const std::vector<std::filesystem::path>& paths, std::string_view kind, bool write,
                      const std::filesystem::path& objects_dir) {
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const auto& path : paths) texts.push_back(path.native());
    const auto results = hash_files(texts, kind, write, objects_dir);
    HashedPaths hashed;
    hashed.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (results[i]) hashed.emplace(paths[i], results[i]->id);
    }
    return hashed;
}

}  // namespace karvo
