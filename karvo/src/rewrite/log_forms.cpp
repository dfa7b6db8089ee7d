/*
 * Turns lists into bracketed, comma-separated text through one template, to which each public
 * function passes only the form of a single item.
 */
#include "rewrite/log_forms.hpp"

#include "base/text.hpp"

namespace karvo::rewrite {
namespace {

template <typename Item, typename Form>
std::string list_of(const std::vector<Item>& items, Form form) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before each item but the first, so an empty list gives [] and a
        // single item has no comma.
        if (i != 0) out += ", ";
        out += form(items[i]);
    }
    return out + "]";
}

}  // namespace

std::string hash_list(const std::vector<std::string>& hashes) {
    return list_of(hashes, [](const std::string& hash) { return text::quoted(hash); });
}

std::string commit_list(const std::vector<Commit>& commits) {
    return list_of(commits, [](const Commit& commit) { return diagnostic(commit); });
}

std::string reference_list(const std::vector<Reference>& references) {
    return list_of(references, [](const Reference& reference) { return diagnostic(reference); });
}

}  // namespace karvo::rewrite
