#pragma once
// A temporary home folder and XDG data folder for one test, through the environment accessor; the
// variables are put back when the test ends.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "commands/app_dirs.hpp"
#include "commands/app_identity.hpp"
#include "support/answer_printing.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::test {

class AppHome {
public:
    // With `create_dirs`, the application data folder and its subfolders exist, as after start-up.
    explicit AppHome(bool create_dirs = true) {
        std::filesystem::create_directories(home());
        vars_.unset("USERPROFILE");
        vars_.set("HOME", home().string());
        vars_.set("XDG_DATA_HOME", (root_ / "data").string());
        if (create_dirs) (void)commands::ensure_app_dirs(app_dir());
    }

    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path app_dir() const { return root_ / "data" / kIdentifier; }
    std::filesystem::path projects() const { return app_dir() / "projects"; }
    karvo::test::ScopedEnv& vars() { return vars_; }

    // A folder holding a metadata folder, as an initialised repository has.
    std::filesystem::path make_repository(const std::string& name) const {
        const auto folder = root_ / name;
        std::filesystem::create_directories(folder / ".karvo");
        return folder;
    }

private:
    karvo::test::TempDir root_;
    karvo::test::ScopedEnv vars_;
};

// Sets the last-write time of `path` (the link itself is not touched; its target is).
inline void set_mtime(const std::filesystem::path& path, time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = seconds, .tv_nsec = nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline timespec mtime_of(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

}  // namespace tembrivol::test
