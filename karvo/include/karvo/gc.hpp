#pragma once
// Garbage collection: object files that no listed commit reaches go to the user's trash.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"

namespace karvo {

Status garbage_collect(const Repository& repo);

}  // namespace karvo
