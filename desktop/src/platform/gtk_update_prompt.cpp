/*
 * Asks the update questions as modal GTK dialogs and starts the update check in the background.
 * start_updater_when_running queues a low-priority idle callback, which copies its settings into a
 * detached thread once the event loop turns. That thread builds the prompt, the HTTP client and
 * the run, and calls check_for_update. Questions come back through ask, which shows the dialog on
 * the main thread and returns the answer to the waiting caller. The MainThread passed in is held
 * by address, so it has to outlive that thread.
 */
#include "platform/gtk_update_prompt.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "base/logging.hpp"
#include "commands/app_identity.hpp"
#include "updater/update_manifest.hpp"

namespace tembrivol::platform {
namespace {

constexpr const char* kTarget = "tembrivol::updater";

bool ask(const MainThread& main, const std::string& primary, const std::string& secondary, const char* yes) {
    return main.run([&] {
        // Texts are passed as arguments to "%s", so a percent sign in a version or in release
        // notes is shown as it is and not read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                                   "%s", primary.c_str());
        if (!secondary.empty()) {
            gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
        }
        gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Later", GTK_RESPONSE_NO, yes, GTK_RESPONSE_YES, nullptr);
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        // Closing the dialog without a button gives another response code, so it counts as
        // "later"; just the yes button returns true.
        return response == GTK_RESPONSE_YES;
    });
}

struct UpdaterStart {
    const MainThread* main;
    updater::UpdateSettings settings;
    std::filesystem::path program;
};

}  // namespace

bool GtkUpdatePrompt::ask_install(const std::string& version, const std::string& notes) {
    return ask(main_,
               "A new version of " + std::string(kProductName) + " is available: " + version + " (you have " +
                   std::string(kVersion) + "). Install it now?",
               notes, "_Install");
}

bool GtkUpdatePrompt::ask_restart(const std::string& version) {
    return ask(main_, "Version " + version + " is installed. Restart now to use it?", "", "_Restart");
}

void start_updater_when_running(const MainThread& main, updater::UpdateSettings settings,
                                std::filesystem::path program) {
    // One empty value among host, key and program is enough to leave the updater unstarted.
    if (settings.host.empty() || settings.public_key.empty() || program.empty()) return;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            // The idle source owns this data and deletes it as soon as the callback returns
            // G_SOURCE_REMOVE, so the thread takes copies and not the pointer.
            const auto* start = static_cast<UpdaterStart*>(data);
            std::thread([main = start->main, settings = start->settings, program = start->program] {
                GtkUpdatePrompt prompt(*main);
                updater::CurlHttpClient http;
                const updater::UpdateRun run{
                    settings, std::string(kVersion), updater::current_platform(), program, http, prompt, [program] {
                        // execv replaces the process without running destructors or flushing
                        // streams, so buffered output would be lost here. The new process gets its
                        // own path as its one argument.
                        std::cout << std::flush;
                        const std::string path = program.string();
                        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
                        ::execv(path.c_str(), argv);
                    }};
                const auto outcome = updater::check_for_update(run);
                if (!outcome) {
                    auto logging = karvo::log::init_logging();
                    KARVO_ERROR(kTarget, "update failed: {}", outcome.error());
                }
            }).detach();
            return G_SOURCE_REMOVE;
        },
        new UpdaterStart{&main, std::move(settings), std::move(program)},
        [](gpointer data) { delete static_cast<UpdaterStart*>(data); });
}

}  // namespace tembrivol::platform
