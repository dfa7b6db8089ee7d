#pragma once
// The record of paths whose index entries no longer vouch for their ids: a switch writes it before it
// touches the work directory and removes it once the index describes the finished work. A small
// file of its own, so that a switch need not rewrite (and flush) the whole index twice.
//
// "KARVOINDEX-WITHDRAWN" holds relative paths ("/" between names), each followed by a NUL byte.

#include <vector>

#include "karvo/error.hpp"
#include "karvo/index.hpp"
#include "karvo/repository.hpp"
#include "karvo/tree.hpp"

namespace karvo::index_withdrawals {

// The recorded paths; none when there is no record. `Io` when the record exists but cannot be read.
Result<PathSet> read(const Repository& repo);

// Adds `relative_paths` to the record (what an earlier, killed switch recorded stays) and waits for
// it to reach the disk. Replaced whole: a crash leaves the old record or the new one. An old record
// that cannot be read takes "KARVOINDEX" with it before it is replaced. `Io` on failure, with the
// old record in place.
Status add(const Repository& repo, const PathSet& relative_paths);

// Removes the record; called only once "KARVOINDEX" no longer holds entries for the old contents.
// A record already gone is no error; `Io` when it cannot be removed.
Status remove(const Repository& repo);

// Marks the entry of every withdrawn path as no longer vouching for its id (status Modified), adding
// an entry for a path the index did not know, so that the scan reads each such file again.
void apply(std::vector<Entry>& entries, PathSet withdrawn);

}  // namespace karvo::index_withdrawals
