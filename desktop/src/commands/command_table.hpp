#pragma once
// The commands of the interface by name: where each runs, which arguments it decodes in which
// order, and which body or shell service does its work.

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/command_bodies.hpp"
#include "commands/shell_services.hpp"

namespace tembrivol::commands {

enum class RunsOn {
    WorkerTask,     // off the shell's main thread; arguments are decoded there too
    CallingThread,  // on the shell's main thread, holding it until the command ends
    EndsProcess,    // on the shell's main thread, never answered
};

// Everything a command sees of its call.
struct CommandContext {
    std::string_view name;
    const nlohmann::json& arguments;
    const std::string& window_label;
    CommandBodies& bodies;
    ShellServices& shell;
};

using CommandHandler = CommandAnswer (*)(const CommandContext&);

struct CommandEntry {
    std::string_view name;
    RunsOn runs;
    // Decodes the arguments and runs the command; an argument failure is answered before the
    // command starts.
    CommandHandler handler;
};

// The command with exactly this name (no trimming, no case folding), or null.
const CommandEntry* find_command(std::string_view name);

std::span<const CommandEntry> all_commands();

}  // namespace tembrivol::commands
