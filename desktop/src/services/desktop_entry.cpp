/*
 * Quotes words for desktop-entry command lines and puts whole files in place. write_key_file only
 * serialises and hands over to write_whole_file, so both share folder creation, atomic replacement
 * and permissions.
 */
#include "services/desktop_entry.hpp"

#include <glib.h>
#include <sys/stat.h>

#include "commands/failure_text.hpp"
#include "karvo/atomic_file.hpp"

namespace tembrivol::services {

std::string exec_word(std::string_view word) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string body;
    for (char c : word) {
        if (c == '%')
            body += "%%";
        else
            body += c;
    }
    // A percent sign alone needs no quotes: "50%" becomes 50%%. An empty word falls through and
    // becomes "", so that it still counts as an argument.
    if (!word.empty() && word.find_first_of(kReserved) == std::string_view::npos) return body;
    std::string quoted = "\"";
    for (char c : body) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

commands::TextResult<void> write_whole_file(const std::filesystem::path& target, std::string_view contents, int mode) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return commands::fail_text(commands::os_error_text(ec));
    const auto written = karvo::write_file_atomically(target, contents, target.parent_path());
    if (!written) return commands::fail_text(written.error().diagnostic());
    // Runs after the replacement, so when it fails the new contents are already in place although
    // an error is answered.
    if (::chmod(target.c_str(), static_cast<mode_t>(mode)) != 0) {
        return commands::fail_text("cannot set the mode of " + target.string());
    }
    return {};
}

commands::TextResult<void> write_key_file(GKeyFile* keys, const std::filesystem::path& target, int mode) {
    gsize length = 0;
    g_autofree gchar* data = g_key_file_to_data(keys, &length, nullptr);
    return write_whole_file(target, std::string(data, length), mode);
}

}  // namespace tembrivol::services
