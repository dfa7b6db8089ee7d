#pragma once
// Writing desktop-entry key files (autostart entries, the file managers' menu files): the "Exec"
// command line with each word quoted by the desktop-entry rules, and a crash-safe write of the
// key file.

#include <filesystem>
#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

typedef struct _GKeyFile GKeyFile;

namespace tembrivol::services {

// One word of an "Exec" value: in double quotes with `"`, `` ` ``, `$` and `\` escaped when it holds
// a reserved character, and every "%" doubled so that no field code appears. (The key file's own
// escaping is added when the value is stored.)
std::string exec_word(std::string_view word);

// Writes the key file as the whole of `target` (a temporary file renamed over it), creating its
// folder, with the given permission bits.
commands::TextResult<void> write_key_file(GKeyFile* keys, const std::filesystem::path& target, int mode = 0644);

// Writes `contents` the same way.
commands::TextResult<void> write_whole_file(const std::filesystem::path& target, std::string_view contents,
                                            int mode = 0644);

}  // namespace tembrivol::services
