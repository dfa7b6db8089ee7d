#pragma once
// Bringing a repository of an earlier version to the current layout: its binary "index" becomes
// "KARVOINDEX" and its "HEAD" becomes "KARVOHEAD". The legacy files are only read. Both steps do
// nothing once their new file exists, so running the migration again changes nothing.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

// Writes "KARVOINDEX" from the legacy index, or an empty index when there is none or it cannot be
// read (a warning is logged then). Only a failure to write "KARVOINDEX" is returned (`Io`).
Status migrate_index(const Repository& repo);

// Copies the trimmed text of "HEAD" to "KARVOHEAD". `Io` when "HEAD" cannot be read (as in every
// repository that was never a legacy one), `FailedToSetHead` when "KARVOHEAD" cannot be written.
Status migrate_head(const Repository& repo);

// `migrate_index`, then (only if it succeeded) `migrate_head`.
Status migrate_repository(const Repository& repo);

}  // namespace karvo
