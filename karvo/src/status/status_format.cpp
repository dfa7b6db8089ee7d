/*
 * Builds one-line texts by appending in iteration order, without sorting; an empty map gives "{}"
 * and an empty list "[]".
 */
#include "status/status_format.hpp"

#include "base/text.hpp"

namespace karvo {

std::string status_map_diagnostic(const StatusMap& status) {
    std::string out = "{";
    bool first = true;
    for (const auto& [path, state] : status) {
        if (!first) out += ", ";
        first = false;
        out += text::quoted(path);
        out += ": ";
        out += diff_status_name(state);
    }
    return out + "}";
}

std::string id_list_diagnostic(const std::vector<std::string>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The separator goes before each id but the first, so none trails: two ids get one ", ".
        if (i > 0) out += ", ";
        out += text::quoted(ids[i]);
    }
    return out + "]";
}

}  // namespace karvo
