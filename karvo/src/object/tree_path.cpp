/*
 * Forwards the joining and ordering of tree paths to path_text, which holds the rules.
 */
#include "karvo/tree.hpp"
#include "utils/path_text.hpp"

namespace karvo {

TreePath tree_child_path(std::string_view folder, std::string_view name) { return path_text::join(folder, name); }

bool tree_path_less(std::string_view a, std::string_view b) { return path_text::order_less(a, b); }

}  // namespace karvo
