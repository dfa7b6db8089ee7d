#pragma once
// Accelerator texts as the interface records them ("Ctrl+Shift+S", "Command+Option+N"): modifiers
// from Ctrl, Alt, Shift, Command and Option and one key, joined by "+". On X11 they become the
// toolkit's form ("<Control><Shift>s"); Command is the Super key and Option the Alt key.

#include <string>
#include <string_view>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

// The toolkit's form, or an error text that begins with "AcceleratorParseError".
commands::TextResult<std::string> x11_accelerator(std::string_view accelerator);

}  // namespace tembrivol::services
