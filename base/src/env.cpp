/*
 * Puts one process-wide mutex round getenv, setenv and unsetenv and hands values out as copies.
 * home_dir and temp_dir do their reads through get, which takes and releases the lock once per
 * name; the mutex is not recursive, so get must not be called while it is held.
 */
#include "base/env.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace karvo::env {
namespace {
std::mutex& env_mutex() {
    static std::mutex m;
    return m;
}
}  // namespace

std::optional<std::string> get(const std::string& name) {
    std::lock_guard lock(env_mutex());
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    // Copied while the lock is held, because a later setenv or unsetenv may invalidate the pointer
    // getenv returned.
    return std::string(v);
}

void set(const std::string& name, const std::string& value) {
    std::lock_guard lock(env_mutex());
    ::setenv(name.c_str(), value.c_str(), 1);
}

bool set_if_unset(const std::string& name, const std::string& value) {
    std::lock_guard lock(env_mutex());
    // Test and set share one lock, so no other caller here can set the name in between. A variable
    // set to an empty text counts as set.
    if (std::getenv(name.c_str()) != nullptr) return false;
    ::setenv(name.c_str(), value.c_str(), 1);
    return true;
}

void unset(const std::string& name) {
    std::lock_guard lock(env_mutex());
    ::unsetenv(name.c_str());
}

std::optional<std::string> home_dir() {
    for (const char* name : {"USERPROFILE", "HOME"}) {
        if (auto v = get(name); v && !v->empty()) return v;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit; the fallback size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry. pw_dir points into buffer, so
    // it is copied before returning.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
        return std::string(result->pw_dir);
    }
    return std::nullopt;
}

std::filesystem::path temp_dir() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        auto v = get(name);
        if (!v || v->empty()) continue;
        std::error_code ec;
        if (std::filesystem::is_directory(*v, ec)) return *v;
        // Only the first non-empty name counts: with TMPDIR=/missing and TMP=/var/tmp the answer
        // is "/tmp".
        break;
    }
    return "/tmp";
}

}  // namespace karvo::env
