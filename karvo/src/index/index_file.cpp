/*
 * Moves the index between its file and memory. Writing turns the entries into JSON and replaces
 * the file atomically. Reading checks the encoding, parses, then applies the withdrawals record,
 * so callers get entries already marked Modified where that record asks for it. The map builders
 * turn a list of entries into a lookup by path.
 */
#include "base/logging.hpp"
#include "index/index_reader.hpp"
#include "index/index_withdrawals.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/index.hpp"
#include "karvo/paths.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {
constexpr const char* kTarget = "karvo::karvo_lib::index";
}  // namespace

Status write_index_file(const Repository& repo, const Index& index) {
    // A failure here returns before anything is written, so the old index stays.
    auto json = index_to_json(index.entries);
    if (!json) return fail(json.error());
    return write_file_atomically(paths::index_path(repo), *json, paths::metadata_temp_dir(repo));
}

IndexMap entries_to_map(const std::vector<Entry>& entries) {
    KARVO_SPAN(span, kTarget, "entries_to_map", {});
    KARVO_TRACE(kTarget, "start entries_to_map");
    IndexMap map;
    map.reserve(entries.size());
    // When a path occurs twice, the later entry wins.
    for (const Entry& entry : entries) map.insert_or_assign(entry.path, entry);
    KARVO_TRACE(kTarget, "end entries_to_map");
    return map;
}

IndexMap entries_to_map(std::vector<Entry>&& entries) {
    KARVO_SPAN(span, kTarget, "entries_to_map", {});
    KARVO_TRACE(kTarget, "start entries_to_map");
    IndexMap map;
    map.reserve(entries.size());
    for (Entry& entry : entries) {
        // Key and value both need the path, so it is copied before the entry is moved away.
        std::string path = entry.path;
        map.insert_or_assign(std::move(path), std::move(entry));
    }
    entries.clear();
    KARVO_TRACE(kTarget, "end entries_to_map");
    return map;
}

Result<Index> read_index_file(const Repository& repo) {
    auto text = read_file_bytes(paths::index_path(repo), index_parse_padding());
    if (!text) return fail(text.error());
    // Checked apart from parsing so that bad bytes are reported as an Io error, not as
    // InvalidIndexFile.
    if (!index_text_is_utf8(*text)) {
        return fail(KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")));
    }
    auto index = parse_index_json_padded(*text, text->capacity());
    if (!index) {
        KARVO_ERROR(kTarget, "Error while loading index: {}", index.error());
        return fail(ErrorCase::InvalidIndexFile);
    }
    // A switch that is running, or was killed, keeps the entries of what it touches from vouching
    // for their files; a record that cannot be read leaves no entry to trust.
    auto withdrawn = index_withdrawals::read(repo);
    if (!withdrawn) return pass_error(withdrawn);
    // This can append entries, so the result may hold paths the file did not.
    index_withdrawals::apply(index->entries, std::move(*withdrawn));
    return std::move(*index);
}

}  // namespace karvo
