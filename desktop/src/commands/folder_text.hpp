#pragma once
// Which folder texts the commands act on. A relative or empty text names a different folder for
// every current folder the process happens to have, and a NUL ends the path early inside the
// system calls, so either could make a command act on another folder than the one the user chose.

#include <string_view>

namespace tembrivol::commands {

// Absolute ("/" first) and without a NUL.
bool is_absolute_folder_text(std::string_view text);

}  // namespace tembrivol::commands
