#pragma once
// Every read and write of environment variables by this project goes through here: glibc's
// setenv and getenv race, so one mutex guards them all.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::env {

std::optional<std::string> get(const std::string& name);
void set(const std::string& name, const std::string& value);
// Sets the variable only when it is not set at all; returns whether it was set now.
bool set_if_unset(const std::string& name, const std::string& value);
void unset(const std::string& name);

// The user's home folder: "USERPROFILE" when set and not empty, else "HOME" when set and not empty,
// else the password database's entry for this user.
std::optional<std::string> home_dir();

// The system's temporary folder: the first of "TMPDIR", "TMP", "TEMP", "TEMPDIR" that is set and not
// empty, when it names an existing folder; else "/tmp". Read here rather than through
// std::filesystem::temp_directory_path, whose own getenv would race with set().
std::filesystem::path temp_dir();

}  // namespace karvo::env
