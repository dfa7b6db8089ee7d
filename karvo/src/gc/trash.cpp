/*
 * Passes the paths to GIO one by one and returns at the first failure, with GLib's message copied
 * into a string of its own.
 */
#include "gc/trash.hpp"

#include <gio/gio.h>

#include <memory>

namespace karvo::gc {
namespace {

struct ObjectUnref {
    void operator()(GFile* file) const { g_object_unref(file); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::expected<void, std::string> move_to_trash(const std::vector<std::filesystem::path>& files) {
    for (const auto& path : files) {
        const std::unique_ptr<GFile, ObjectUnref> file(g_file_new_for_path(path.c_str()));
        // GLib expects a null error pointer on entry, so each file starts with a fresh one.
        GError* raw_error = nullptr;
        if (g_file_trash(file.get(), nullptr, &raw_error)) continue;
        // The caller owns an error GLib reports; this frees it after the message is copied.
        const std::unique_ptr<GError, ErrorFree> error(raw_error);
        return std::unexpected(error ? std::string(error->message) : std::string("unknown trash failure"));
    }
    return {};
}

}  // namespace karvo::gc
