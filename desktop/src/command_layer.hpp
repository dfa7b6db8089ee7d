#pragma once
// What the executable takes from the command layer: the bodies of the interface's commands and
// the application's data folder as start-up needs it.

#include <memory>

#include "commands/command_bodies.hpp"
#include "shell/app_folders.hpp"

namespace tembrivol {

std::unique_ptr<commands::CommandBodies> make_command_bodies();
std::unique_ptr<shell::AppFolders> make_app_folders();

}  // namespace tembrivol
