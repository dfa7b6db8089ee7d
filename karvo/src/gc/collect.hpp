#pragma once
// The collection itself, for callers that already hold the "COMMIT" lock file.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo::gc {

// What `garbage_collect` does once it holds the lock. The caller must hold the "COMMIT" lock file
// for the whole call, so that no commit writes objects that no reference reaches yet.
Status collect_unreachable(const Repository& repo);

}  // namespace karvo::gc
