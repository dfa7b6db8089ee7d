#include "rewrite/leaf_name.hpp"

#include <fmt/format.h>

namespace karvo::rewrite {

std::string unique_leaf_name(std::int64_t seconds, std::size_t index, std::unordered_set<std::string>& taken) {
    const std::string base = fmt::format("leaf-{}-{}", seconds, index);
    std::string name = base;
    for (int suffix = 2; taken.contains(name); ++suffix) name = fmt::format("{}-{}", base, suffix);
    taken.insert(name);
    return name;
}

}  // namespace karvo::rewrite
