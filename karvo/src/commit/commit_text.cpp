/*
 * Lays out a commit's fields as the exact text that is hashed and stored, so any changed byte or
 * line order gives a different id.
 */
#include "commit/commit_text.hpp"

#include <fmt/format.h>

namespace karvo::commit_text {

std::string build(std::string_view tree, const std::vector<std::string>& parents, CommitTime time,
                  std::string_view author, std::string_view message) {
    std::string text;
    // With 64-digit ids a parent line takes 7 + 64 + 1 = 72 bytes.
    text.reserve(64 + 72 * (parents.size() + 1) + author.size() + message.size());
    text.append("tree ").append(tree).push_back('\n');
    for (const auto& parent : parents) text.append("parent ").append(parent).push_back('\n');
    text.append(fmt::format("time {}\n", time.time_since_epoch().count()));
    text.append("author ").append(author).push_back('\n');
    text.push_back('\n');
    text.append(message).push_back('\n');
    return text;
}

}  // namespace karvo::commit_text
