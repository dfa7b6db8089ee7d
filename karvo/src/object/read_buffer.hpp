#pragma once
// Reading a file from its start through a buffer owned by that one read, never loading a large file
// whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "karvo/error.hpp"

namespace karvo::detail {

// Small and odd-sized inputs are read in slices of this size.
inline constexpr std::size_t kSliceSize = 65536;
// Large files are read in blocks of this size, each hashed in parallel.
inline constexpr std::size_t kBlockSize = 1 << 20;

// Reads the file from offset 0 to its end with pread, handing each piece to `sink`. The first piece
// is shortened by `first_offset` bytes (the object header already fed), so that later pieces start
// on whole blocks of the object's byte stream, which keeps the parallel hash's subtrees aligned.
// An interrupted read is repeated; any other failure is `Io`; a failure of `sink` stops the read.
// With `known_size` (the size the file's metadata gave just before), the read ends once that many
// bytes are in, without the read that would find the end: only for a caller that compares the
// file's metadata again after the last piece, which is what then finds a file that grew.
Status read_all(int fd, std::size_t first_offset, std::size_t piece_size,
                const std::function<Status(const char*, std::size_t)>& sink,
                std::optional<std::uint64_t> known_size = std::nullopt);

// The error for a file whose length or metadata changed while it was read.
KarvoError changed_while_read();
// Whether `error` is one made by changed_while_read.
bool is_changed_while_read(const KarvoError& error);

}  // namespace karvo::detail
