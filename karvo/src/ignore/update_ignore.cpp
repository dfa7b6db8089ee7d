/*
 * Builds the ignore file afresh from the default rules and the caller's, keeping nothing it held.
 */
#include "karvo/atomic_file.hpp"
#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"

namespace karvo {

Status update_ignore(const Repository& repo, const std::vector<std::string>& rules) {
    std::string text(kDefaultIgnoreRules);
    text += '\n';
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The last rule gets no newline after it.
        if (i > 0) text += '\n';
        text += rules[i];
    }
    return write_file_atomically(paths::ignore_file_path(repo), text, paths::metadata_temp_dir(repo));
}

}  // namespace karvo
