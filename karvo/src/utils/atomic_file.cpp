/*
 * Puts whole files in place by filling a uniquely named temporary file and then publishing it in
 * one step. Of the two writers, one publishes with rename, which replaces an existing target, the
 * other with link, which refuses to. The temporary name carries the writer's process id, which the
 * clean-up functions read back to find files whose writer no longer runs.
 */
#include "karvo/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>

#include "utils/file_io.hpp"

namespace karvo {
namespace {

// Writes the whole temporary file; on failure it is removed again.
Status write_temp_file(const std::filesystem::path& temp, std::string_view contents, AtomicWriteOptions options) {
    auto file = file_io::open_file(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file) return pass_error(file);
    auto written = file_io::write_all(file->get(), contents);
    // The flush precedes the rename or link in the callers, so a durable write never publishes a
    // name before its data is flushed.
    if (written && options.durable) written = file_io::sync_data(file->get());
    if (written) written = file->close();
    if (!written) ::unlink(temp.c_str());
    return written;
}

// The writer's process id of a name made by unique_temp_name, or none for any other name.
std::optional<pid_t> temp_file_writer(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    pid_t pid = 0;
    // The number must reach exactly to the dash: with prefix "tmp", "tmp512-3" gives 512, while
    // "tmp5x2-3" stops at the x and gives none. Zero and negative values are refused because kill
    // would address process groups with them.
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    if (error != std::errc{} || end != name.data() + dash || pid <= 0) return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but may
// not be signalled.
bool process_is_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool is_stale_temp_name(std::string_view name, std::string_view prefix) {
    const auto writer = temp_file_writer(name, prefix);
    return writer && *writer != ::getpid() && !process_is_running(*writer);
}

Result<bool> remove_if_stale_temp_file(const std::filesystem::path& file, std::string_view prefix) {
    if (!is_stale_temp_name(file.filename().native(), prefix)) return false;
    if (::unlink(file.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    return fail_io(errno);
}

Result<std::size_t> remove_stale_temp_files(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec == std::errc::no_such_file_or_directory) return 0;
    if (ec) return fail_io(ec);
    std::size_t removed = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        auto gone = remove_if_stale_temp_file(it->path(), prefix);
        if (!gone) return pass_error(gone);
        if (*gone) ++removed;
    }
    // A failed increment also makes the iterator equal to end, so the loop stops quietly and the
    // error shows only here.
    if (ec) return fail_io(ec);
    return removed;
}

std::string unique_temp_name(std::string_view prefix) {
    static std::atomic<unsigned long long> counter{0};
    return std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             const std::filesystem::path& temp_dir, AtomicWriteOptions options) {
    const std::filesystem::path temp = temp_dir / unique_temp_name();
    if (auto written = write_temp_file(temp, contents, options); !written) return written;
    // Rename works only within one file system, so temp_dir must share the target's; otherwise
    // this fails with EXDEV.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        const int code = errno;
        ::unlink(temp.c_str());
        return fail_io(code);
    }
    return {};
}

Status create_file_atomically(const std::filesystem::path& target, std::string_view contents,
                              const std::filesystem::path& temp_dir, AtomicWriteOptions options) {
    const std::filesystem::path temp = temp_dir / unique_temp_name();
    if (auto written = write_temp_file(temp, contents, options); !written) return written;
    // link() never replaces an existing name, so the complete file is published exclusively.
    const int linked = ::link(temp.c_str(), target.c_str());
    const int code = errno;
    ::unlink(temp.c_str());
    if (linked != 0) return fail_io(code);
    return {};
}

}  // namespace karvo
