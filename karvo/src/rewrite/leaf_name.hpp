#pragma once
// Names of the local heads that a rewrite creates.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace karvo::rewrite {

// "leaf-" SECONDS "-" INDEX, or, when `taken` says that name is in use, the first of that name
// followed by "-2", "-3"... that is not: a new head never replaces an existing reference.
std::string unique_leaf_name(std::int64_t seconds, std::size_t index,
                             const std::function<bool(const std::string&)>& taken);

}  // namespace karvo::rewrite
