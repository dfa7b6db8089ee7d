/*
 * Shows a GTK file chooser and reports the outcome from its response signal, so ask returns while
 * the dialog is still open. The answer callback moves into a Pending record owned by the signal
 * connection. With a test answerer set, the answer comes before ask returns and no dialog is made.
 */
#include "platform/gtk_dialog_host.hpp"

#include <filesystem>

namespace tembrivol::platform {
namespace {

// Keeps the callback on the heap between ask and the response.
struct Pending {
    services::DialogAnswer answer;
};

}  // namespace

void GtkDialogHost::ask(const services::FileDialogRequest& request, services::DialogAnswer answer) {
    if (test_answerer_) {
        answer(test_answerer_(request));
        return;
    }
    using Kind = services::FileDialogRequest::Kind;
    const GtkFileChooserAction action = request.kind == Kind::OpenFolder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                        : request.kind == Kind::Save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        request.title.c_str(), windows_.gtk_window(request.window_label), action, "_Cancel", GTK_RESPONSE_CANCEL,
        request.kind == Kind::Save ? "_Save" : "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Takes effect only when saving; the other actions ignore it.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.default_path.empty()) {
        const std::filesystem::path path(request.default_path);
        // With an error code, is_directory returns false for a path it cannot examine instead of
        // throwing, and the path is then preselected as a file.
        std::error_code ec;
        if (request.kind == Kind::Save) {
            // A file to be saved need not exist yet, so folder and name are set apart:
            // "/home/u/a.txt" gives "/home/u" and "a.txt".
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        } else if (std::filesystem::is_directory(path, ec)) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else {
            gtk_file_chooser_set_filename(chooser, path.c_str());
        }
    }
    for (const auto& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            // Extensions are expected without the dot: "png" becomes "*.png".
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            // Stays empty when the user cancels or closes the dialog, and when the choice has no
            // local path.
            std::optional<std::string> chosen;
            if (response == GTK_RESPONSE_ACCEPT) {
                g_autofree gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                if (path != nullptr) chosen = path;
            }
            // The callback is taken out first, because the connection that owns `pending` ends
            // with the dialog. The dialog is gone before the answer runs, so an answer that opens
            // another one does not stack it on top.
            auto answer = std::move(pending->answer);
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (answer) answer(std::move(chosen));
        }),
        new Pending{std::move(answer)}, [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); },
        GConnectFlags{});
    gtk_widget_show(dialog);
}

}  // namespace tembrivol::platform
