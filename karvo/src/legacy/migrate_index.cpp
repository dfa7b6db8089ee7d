/*
 * Converts the legacy index into the current one, once: an index file already in place ends the
 * work at the start. Otherwise the legacy records are loaded, turned into entries, gathered in a
 * map as well, and written out. A legacy file that cannot be used does not stop the migration,
 * which then writes an empty index; only a failed write is returned as an error.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/index.hpp"
#include "karvo/legacy_index.hpp"
#include "karvo/migration.hpp"
#include "karvo/paths.hpp"
#include "utils/metadata_probe.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::index";

// Seconds between 1601-01-01 and 1970-01-01, and file-time ticks (100 ns) per second.
constexpr std::int64_t kFileTimeEpochOffset = 11'644'473'600;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

// Whole seconds of a Windows file time; the part below a second is dropped. The index holds
// nanoseconds since 1970 in 64 bits (1677 to 2262), so a time beyond that, such as a file time of
// zero, takes the nearest second it can hold instead of overflowing.
IndexTime index_time_of(std::uint64_t last_write_time) {
    using std::chrono::seconds;
    // Dividing before the cast keeps even the largest tick count well inside the signed range. For
    // example, 116444736010000000 ticks are 11644473601 seconds, which gives 1 second after 1970.
    const std::int64_t unix_seconds =
        static_cast<std::int64_t>(last_write_time / kTicksPerSecond) - kFileTimeEpochOffset;
    // The limits are rounded inwards, to 9223372036 and -9223372036 seconds, so that either one
    // still fits once converted to nanoseconds. A file time of zero gives -11644473600 and is
    // raised to the lower limit.
    const std::int64_t max_seconds = std::chrono::floor<seconds>(IndexTime::max()).time_since_epoch().count();
    const std::int64_t min_seconds = std::chrono::ceil<seconds>(IndexTime::min()).time_since_epoch().count();
    return IndexTime{seconds{std::clamp(unix_seconds, min_seconds, max_seconds)}};
}

DiffStatus status_of(std::uint8_t stage) {
    switch (stage) {
        case 1: return DiffStatus::Added;
        case 2: return DiffStatus::Deleted;
        case 3: return DiffStatus::Modified;
        // Stage 0 and any unknown value land here, so an odd stage byte does not fail the
        // migration.
        default: return DiffStatus::Unchanged;
    }
}

Entry to_entry(LegacyEntry&& legacy) {
    // The values follow the order of the members of `Entry`. The creation time and `len` have no
    // place there and are dropped.
    return Entry{std::move(legacy.path),  legacy.is_dir != 0, legacy.file_size, index_time_of(legacy.last_write_time),
                 status_of(legacy.stage), legacy.hash};
}

std::string map_diagnostic(const IndexMap& map) {
    std::string out = "{";
    bool first = true;
    for (const auto& [path, entry] : map) {
        if (!first) out += ", ";
        first = false;
        out += text::quoted(path) + ": " + entry_diagnostic(entry);
    }
    out += '}';
    return out;
}

// The index that the legacy file describes, or the error that made the file unusable.
Result<Index> parse_legacy_index(const Repository& repo) {
    KARVO_SPAN(span, kTarget, "parse_legacy_index", {});
    KARVO_TRACE(kTarget, "start parse_legacy_index");
    Index index;
    // With a work directory whose path is not UTF-8 the legacy file is not read at all, and the
    // result is an empty index rather than an error.
    if (text::is_valid_utf8(repo.workdir.native())) {
        KARVO_TRACE(kTarget, "start load legacy index");
        auto legacy = load_legacy_index(repo);
        if (!legacy) return fail(KarvoError::general(legacy.error().diagnostic()));
        KARVO_TRACE(kTarget, "end load legacy index");
        KARVO_DEBUG(kTarget, "legacy index: {}", diagnostic(*legacy));
        index.entries.reserve(legacy->size());
        // Moves the paths out of the records, so the diagnostic above has to be made first.
        for (auto& record : *legacy) index.entries.push_back(to_entry(std::move(record)));
    }
    KARVO_TRACE(kTarget, "end parse_legacy_index");
    index.entries_map = entries_to_map(index.entries);
    KARVO_DEBUG(kTarget, "entries_map: {}", map_diagnostic(index.entries_map));
    return index;
}

}  // namespace

Status migrate_index(const Repository& repo) {
    KARVO_SPAN(span, kTarget, "migrate_index", {});
    KARVO_TRACE(kTarget, "start migrate");
    if (can_read_metadata(paths::index_path(repo))) {
        KARVO_DEBUG(kTarget, "KARVOINDEX already exists, skip migrate_index");
        return {};
    }
    KARVO_TRACE(kTarget, "start parse_legacy_index");
    auto parsed = parse_legacy_index(repo);
    Index index;
    if (parsed) {
        index = std::move(*parsed);
    } else {
        // The error goes no further than this warning. Once the empty index is written, later runs
        // find it and do not try the legacy file again.
        KARVO_WARN(kTarget, "Error while parsing legacy index: {}", parsed.error().display());
        index.entries_map = entries_to_map(std::vector<Entry>{});
    }
    KARVO_TRACE(kTarget, "end parse_legacy_index");
    KARVO_TRACE(kTarget, "start write_index_file");
    KARVO_TRY(write_index_file(repo, index));
    KARVO_TRACE(kTarget, "end write_index_file");
    return {};
}

}  // namespace karvo
