/*
 * Builds one base name, then asks `taken` about numbered variants of it until one is free.
 */
#include "rewrite/leaf_name.hpp"

#include <fmt/format.h>

namespace karvo::rewrite {

std::string unique_leaf_name(std::int64_t seconds, std::size_t index,
                             const std::function<bool(const std::string&)>& taken) {
    const std::string base = fmt::format("leaf-{}-{}", seconds, index);
    std::string name = base;
    // The suffix is added to `base`, not to the last try: leaf-5-0-2 is followed by leaf-5-0-3,
    // not leaf-5-0-2-3.
    for (int suffix = 2; taken(name); ++suffix) name = fmt::format("{}-{}", base, suffix);
    return name;
}

}  // namespace karvo::rewrite
