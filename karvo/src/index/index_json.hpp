#pragma once
// The index file's text in pieces, for a writer that need not join them first.

#include <string>
#include <vector>

#include "karvo/index.hpp"

namespace karvo {

// index_to_json's text as consecutive pieces: their concatenation is that text. Made in parallel.
Result<std::vector<std::string>> index_json_pieces(const std::vector<Entry>& entries);

}  // namespace karvo
