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

std::vector<Result<HashedObject>> hash_files(const std::vector<std::filesystem::path>& paths, std::string_view kind,
                                             bool write, const std::filesystem::path& objects_dir) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::optional<Result<HashedObject>>> slots(paths.size());
    std::optional<detail::ObjectWriteBack> write_back;
    if (write) write_back.emplace(objects_dir);
    oneapi::tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t i) {
        slots[i].emplace(detail::hash_object(paths[i], kind, write, objects_dir, write_back ? &*write_back : nullptr));
    });
    if (write_back) {
        // A lost write may have been any of the run's objects: none of them is vouched for.
        if (auto written = write_back->finish(); !written) {
            for (auto& slot : slots) {
                if (*slot) slot.emplace(std::unexpected(written.error()));
            }
        }
    }

    // Logged here rather than on the workers: the log set-up belongs to the calling thread.
    std::vector<Result<HashedObject>> results;
    results.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto& result = *slots[i];
        if (!result) {
            KARVO_ERROR(kTarget, "[hash_object] {}, err {}", text::lossy_utf8(paths[i].native()),
                        result.error().display());
        }
        results.push_back(std::move(result));
    }
    KARVO_INFO(kTarget, "Hashed {} objects in {}", paths.size(),
               elapsed_text(std::chrono::steady_clock::now() - start));
    return results;
}

HashedPaths hash_many(const std::vector<std::filesystem::path>& paths, std::string_view kind, bool write,
                      const std::filesystem::path& objects_dir) {
    const auto results = hash_files(paths, kind, write, objects_dir);
    HashedPaths hashed;
    hashed.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (results[i]) hashed.emplace(paths[i], results[i]->id);
    }
    return hashed;
}

}  // namespace karvo
