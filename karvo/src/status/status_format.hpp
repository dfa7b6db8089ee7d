#pragma once
// Diagnostic forms of the status check's values, as its log lines show them.

#include <string>
#include <vector>

#include "karvo/diff.hpp"

namespace karvo {

// {"path": Added, ...}
std::string status_map_diagnostic(const StatusMap& status);
// ["id", ...]
std::string id_list_diagnostic(const std::vector<std::string>& ids);

}  // namespace karvo
