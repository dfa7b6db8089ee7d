#pragma once
// The index file's text in pieces, for a writer that need not join them first.

#include <functional>
#include <string_view>
#include <vector>

#include "karvo/index.hpp"

namespace karvo {

// index_to_json's text, made in parallel a piece at a time and handed to `sink` piece after piece in
// order, so that the whole text is never held at once. The first failure of `sink` stops the making
// and is returned; no piece is handed on after it. A path that cannot be written as JSON fails with
// `Io` (InvalidData), and `sink` may then have had the pieces before it.
Status write_index_json(const std::vector<Entry>& entries, const std::function<Status(std::string_view)>& sink);

}  // namespace karvo
