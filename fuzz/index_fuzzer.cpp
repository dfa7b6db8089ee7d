// Index file JSON: any bytes give an index or the reader's error text. The fast reader of the
// written form and the general reader agree wherever the fast one answers, with or without spare
// bytes after the text; an index read is written out and read back unchanged by both readers.

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "index/index_reader.hpp"
#include "karvo/index.hpp"

using namespace karvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto index = parse_index_json(text);

    // The same text with the spare bytes read_index_file leaves after it.
    std::string padded(text);
    padded.reserve(text.size() + index_parse_padding());
    const auto from_padded = parse_index_json_padded(padded, padded.capacity());
    FUZZ_CHECK(index.has_value() == from_padded.has_value());
    if (index) FUZZ_CHECK(index->entries == from_padded->entries);

    if (const auto fast = parse_canonical_index(text)) {
        const auto general = parse_index_json_general(text, text.size());
        FUZZ_CHECK(general.has_value());
        FUZZ_CHECK(fast->entries == general->entries);
    }
    if (!index) {
        FUZZ_CHECK(!index.error().empty());
        return 0;
    }
    FUZZ_CHECK(index->entries_map.empty());

    const auto json = index_to_json(index->entries);
    FUZZ_CHECK(json.has_value());
    // The fast reader declines only paths that the writer had to escape.
    const auto canonical = parse_canonical_index(*json);
    const bool escaped = std::any_of(index->entries.begin(), index->entries.end(), [](const Entry& entry) {
        return std::any_of(entry.path.begin(), entry.path.end(),
                           [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
    });
    FUZZ_CHECK(canonical.has_value() || escaped);
    if (canonical) FUZZ_CHECK(canonical->entries == index->entries);
    const auto general = parse_index_json_general(*json, json->size());
    FUZZ_CHECK(general.has_value());
    FUZZ_CHECK(general->entries == index->entries);
    return 0;
}
