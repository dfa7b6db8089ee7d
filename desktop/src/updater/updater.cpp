/*
 * Runs one update check from manifest to replaced program file. check_for_update goes through a
 * fixed order: settings, manifest, version comparison, the user's consent, download, signature,
 * signed version, and only then replace_program. Each step returns early when it fails or the user
 * declines, so the program file is touched only after everything before has passed. The restart
 * question comes last, when the new file is already in place.
 */
#include "updater/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "karvo/atomic_file.hpp"
#include "updater/minisign.hpp"
#include "updater/update_manifest.hpp"

namespace tembrivol::updater {

commands::TextResult<void> replace_program(const std::filesystem::path& program, std::string_view contents) {
    struct stat status {};
    if (::stat(program.c_str(), &status) != 0) {
        return commands::fail_text("cannot read " + program.string() + ": " + std::strerror(errno));
    }
    // The temporary file sits in the program's own folder because rename is atomic only within one
    // file system.
    const std::filesystem::path temp =
        program.parent_path() / ("." + program.filename().string() + karvo::unique_temp_name());
    // O_EXCL refuses a name that already exists, and 0700 keeps the unfinished file to its owner.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) return commands::fail_text("cannot write beside " + program.string() + ": " + std::strerror(errno));
    bool written = true;
    for (std::size_t done = 0; done < contents.size() && written;) {
        // write may take only part of the data, so `done` advances by what was accepted and the
        // next round sends the rest.
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // fchmod is not subject to the umask, unlike the mode given to open. The mask drops the file
    // type: 0100755 becomes 0755. fsync comes before the rename so that the program's name does
    // not point at contents still unwritten after a crash.
    written = written && ::fchmod(fd, status.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temp.c_str(), program.c_str()) != 0) {
        // The text is taken before unlink, which may change errno.
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return commands::fail_text("cannot replace " + program.string() + ": " + why);
    }
    return {};
}

commands::TextResult<UpdateOutcome> check_for_update(const UpdateRun& run) {
    if (run.settings.host.empty() || run.settings.public_key.empty()) return UpdateOutcome::Off;
    const auto key = parse_public_key(run.settings.public_key);
    if (!key) return UpdateOutcome::Off;
    const auto current = parse_version(run.current_version);
    if (!current) return commands::fail_text("the running version is no semantic version");

    std::string host = run.settings.host;
    while (host.ends_with('/')) host.pop_back();
    const auto manifest = run.http.fetch(host + std::string(kManifestPath), kMaxManifestBytes);
    if (!manifest) return commands::fail_text(manifest.error());
    const auto offer = parse_manifest(*manifest, run.platform);
    if (!offer) return commands::fail_text(offer.error());
    const auto offered = parse_version(offer->version);
    if (!offered) return commands::fail_text("the offered version is no semantic version: " + offer->version);
    if (!is_newer(*offered, *current)) return UpdateOutcome::UpToDate;

    if (!run.prompt.ask_install(offer->version, offer->notes)) return UpdateOutcome::Declined;
    const auto download = run.http.fetch(offer->url, kMaxDownloadBytes);
    if (!download) return commands::fail_text(download.error());
    // Nothing downloaded is written, let alone run, before its signature is checked.
    const auto trusted_comment = verify_signature(*download, offer->signature, *key);
    if (!trusted_comment) return commands::fail_text("update refused: " + trusted_comment.error());
    // The manifest is not signed: only the version inside the signature says what was downloaded.
    const auto signed_version = signed_release_version(*trusted_comment);
    if (!signed_version) {
        return commands::fail_text("update refused: the signature names no version (trusted comment \"" +
                                   std::string(kReleaseCommentPrefix) + "<version>\" expected)");
    }
    // The signed version must be newer than the running one and equal in order to the offered one.
    // Running 1.0.68 with 1.0.70 offered, a file signed as 1.0.69 passes the first test but fails
    // the last, because the offer is newer than the signature says.
    if (!is_newer(*signed_version, *current) || is_newer(*signed_version, *offered) ||
        is_newer(*offered, *signed_version)) {
        return commands::fail_text("update refused: the signed program is version " +
                                   trusted_comment->substr(kReleaseCommentPrefix.size()) + ", not the offered " +
                                   offer->version);
    }
    if (auto replaced = replace_program(run.program, *download); !replaced)
        return commands::fail_text(replaced.error());
    // A no leaves the new program installed, and this process goes on running the old one.
    if (!run.prompt.ask_restart(offer->version)) return UpdateOutcome::Installed;
    if (run.restart) run.restart();
    return UpdateOutcome::InstalledAndRestarting;
}

}  // namespace tembrivol::updater
