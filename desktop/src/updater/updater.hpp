#pragma once
// The updater: reads the manifest from the update host, asks the user in its own dialog, downloads
// the new program and installs it only when its minisign signature verifies against the configured
// public key and its version is newer than the running one. The program file is then replaced
// atomically (a temporary file beside it renamed over it) and the user is asked to restart.
// Without a host or a valid key, updating is off.

#include <filesystem>
#include <functional>
#include <string>

#include "updater/http_client.hpp"

namespace tembrivol::updater {

struct UpdateSettings {
    // "https://updates.example.com"; empty turns updating off.
    std::string host;
    // The minisign public key file, base64-encoded on one line; empty or invalid turns it off.
    std::string public_key;
};

// The questions the updater asks; they may block until the user answers.
class UpdatePrompt {
public:
    virtual ~UpdatePrompt() = default;
    virtual bool ask_install(const std::string& version, const std::string& notes) = 0;
    virtual bool ask_restart(const std::string& version) = 0;
};

enum class UpdateOutcome { Off, UpToDate, Declined, Installed, InstalledAndRestarting };

struct UpdateRun {
    UpdateSettings settings;
    std::string current_version;
    std::string platform;
    // The running program's file, replaced by the update.
    std::filesystem::path program;
    HttpClient& http;
    UpdatePrompt& prompt;
    // Starts the new program in place of this process; called after a yes to the restart question.
    std::function<void()> restart;
};

inline constexpr std::size_t kMaxManifestBytes = 1 << 20;
inline constexpr std::size_t kMaxDownloadBytes = std::size_t{1} << 30;

// One check. An error says why nothing was installed; the program file is then untouched.
commands::TextResult<UpdateOutcome> check_for_update(const UpdateRun& run);

// Replaces `program` with `contents`, keeping its permission bits, all at once.
commands::TextResult<void> replace_program(const std::filesystem::path& program, std::string_view contents);

}  // namespace tembrivol::updater
