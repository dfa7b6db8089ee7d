/*
 * Decides over the session bus whether this process is the first instance. claim registers a
 * GApplication under the identifier: the process that gets the name is primary and receives later
 * command lines through the signal handler, while one that finds it taken sends its own arguments
 * and reports HandedOver. The callback is stored and the signal connected before registering, so
 * the primary is ready as soon as it owns the name.
 */
#include "platform/bus_single_instance.hpp"

#include <string>
#include <vector>

#include "commands/app_identity.hpp"

namespace tembrivol::platform {

BusSingleInstance::~BusSingleInstance() {
    if (application_ != nullptr) g_object_unref(application_);
}

bool BusSingleInstance::bus_available() {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    return connection != nullptr;
}

commands::TextResult<InstanceRole> BusSingleInstance::claim(const Launch& self, LaunchCallback on_later_launch) {
    on_later_launch_ = std::move(on_later_launch);
    // GIO's application object, without the toolkit's: registering it needs no display, so a
    // later launch hands over its command line even where no window could open.
    application_ = g_application_new(std::string(kIdentifier).c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(application_, "command-line",
                     G_CALLBACK(+[](GApplication*, GApplicationCommandLine* command_line, gpointer data) -> int {
                         auto* instance = static_cast<BusSingleInstance*>(data);
                         int argc = 0;
                         g_auto(GStrv) argv = g_application_command_line_get_arguments(command_line, &argc);
                         Launch later;
                         // Copies the arguments, because the array is freed when this handler
                         // returns.
                         for (int i = 0; i < argc; ++i) later.argv.emplace_back(argv[i]);
                         const gchar* cwd = g_application_command_line_get_cwd(command_line);
                         later.cwd = cwd == nullptr ? "" : cwd;
                         if (instance->on_later_launch_) instance->on_later_launch_(std::move(later));
                         // This becomes the exit status that g_application_run returns in the
                         // later launch, which takes anything but 0 as a failed hand-over.
                         return 0;
                     }),
                     this);
    g_autoptr(GError) error = nullptr;
    if (!g_application_register(application_, nullptr, &error)) {
        const std::string text = error == nullptr ? "unknown error" : error->message;
        return commands::fail_text("cannot register on the session bus: " + text);
    }
    // The primary never calls g_application_run, so its own arguments do not pass through the
    // handler above; later launches arrive while its main loop runs.
    if (!g_application_get_is_remote(application_)) return InstanceRole::Primary;

    std::vector<char*> argv;
    // The pointers borrow the strings of `self`, which outlive the call. The closing null is not
    // counted: three arguments make four entries and an argc of 3.
    for (const auto& arg : self.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Sends the argument list and this process's working folder to the primary and waits for
    // its answer.
    const int status = g_application_run(application_, static_cast<int>(self.argv.size()), argv.data());
    if (status != 0) {
        return commands::fail_text("the running instance did not take the command line");
    }
    return InstanceRole::HandedOver;
}

}  // namespace tembrivol::platform
