#pragma once
// Names of the local heads that a rewrite creates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace karvo::rewrite {

// "leaf-" SECONDS "-" INDEX, or, when a reference of any kind already has that name, the first of
// that name followed by "-2", "-3"... that none has: a new head never replaces an existing one.
// The name returned is added to `taken`.
std::string unique_leaf_name(std::int64_t seconds, std::size_t index, std::unordered_set<std::string>& taken);

}  // namespace karvo::rewrite
