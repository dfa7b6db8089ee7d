#pragma once
// What the running instance does when a second launch hands over its command line.

#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace tembrivol::shell {

// Sends "on_setup_args_change" to every window when the list carries setup arguments (a failure
// to send is ignored), then always "single-instance" with the list as received and the working
// folder. A launch with arguments shows and focuses nothing; a plain launch (the program alone)
// then brings the current mode back into view (show_current_mode).
void on_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace tembrivol::shell
