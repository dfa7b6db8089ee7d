#pragma once
// Copies a folder tree into another folder (the interface exports the log folder with it).

#include <string>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

inline constexpr const char* kSourceNotADirectory = "Source path does not exist or is not a directory";
inline constexpr const char* kTargetInsideSource = "Target path is the source path or lies inside it";

// Copies everything in `source` into `target`, creating `target` when nothing is there; files of
// the same name are replaced. Links to folders are recreated as links, never followed, so a link
// cannot make the copy leave the source or run forever. A target that is the source or lies inside
// it is refused before anything is written. The first failure ends the copy; what was copied stays.
TextResult<void> copy_dir_recursive(const std::string& source, const std::string& target);

// The command: null, or the copy's failure text.
TextResult<nlohmann::json> copy_dir(const std::string& source, const std::string& target);

}  // namespace tembrivol::commands
