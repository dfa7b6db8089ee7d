#pragma once
// The reader's entry point for a text whose buffer already has room for the parser's padding.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/index.hpp"
#include "utils/large_buffer.hpp"

namespace karvo {

// Like parse_index_json; `capacity` is how many bytes from text.data() may be read (the parser
// reads up to 64 bytes past the end and copies the text when there is less room).
std::expected<Index, std::string> parse_index_json_padded(std::string_view text, std::size_t capacity);

// The index of a text in exactly the form index_to_json writes, or none for any other text (which
// may still be a valid index: the general reader decides).
std::optional<Index> parse_canonical_index(std::string_view text);

// One index entry read without copying its path, which views the text it was read from.
struct EntryView {
    std::string_view path;
    bool is_dir = false;
    std::uint64_t size = 0;
    IndexTime mtime{};
    DiffStatus status = DiffStatus::Unchanged;
    ObjectId hash{};
};

// The entries of a text in exactly the form index_to_json writes, in order, read in pieces on the
// pool; none for any other text. For readers that only look entries up while the text lives.
std::optional<std::vector<EntryView>> parse_canonical_index_views(std::string_view text);

// The same entries as they were read, piece by piece in file order, without gathering them into one
// vector: each piece views its part of `storage`, memory of their own (see LargeBuffer).
struct IndexViewPieces {
    LargeBuffer storage;
    std::vector<std::span<const EntryView>> pieces;
};
std::optional<IndexViewPieces> parse_canonical_index_pieces(std::string_view text);

// The general reader, for any text; parse_index_json_padded tries the fast path first.
std::expected<Index, std::string> parse_index_json_general(std::string_view text, std::size_t capacity);

// Whether the bytes are UTF-8 (vectorised; the index file can be large).
bool index_text_is_utf8(std::string_view text);

// Spare bytes a buffer needs after the text for parse_index_json_padded not to copy it.
std::size_t index_parse_padding();

}  // namespace karvo
