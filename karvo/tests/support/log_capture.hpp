#pragma once
// Reading what the library logged: a temporary home folder whose day files a test can read back.

#include <filesystem>
#include <string>

#include "base/logging.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace karvo::test {

// Every log file of a folder, concatenated in name order.
std::string read_folder(const std::filesystem::path& folder);

// Points the home folder at a temporary one, sets the log filter and turns colours off, for the
// life of the object. Install the set-up with `guard()` on the thread whose records are wanted.
class LogCapture {
public:
    explicit LogCapture(const std::string& filter = "trace") {
        vars_.set("USERPROFILE", home_.path().string());
        vars_.set("HOME", home_.path().string());
        vars_.set(log::kFilterVariable, filter);
        vars_.set("NO_COLOR", "1");
    }
    log::LoggingGuard guard() const { return log::init_logging(); }
    std::string text() const { return read_folder(home_.path() / ".karvo/logs"); }

private:
    TempDir home_;
    ScopedEnv vars_;
};

}  // namespace karvo::test
