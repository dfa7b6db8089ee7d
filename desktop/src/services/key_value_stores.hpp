#pragma once
// The key-value store files of the application: one JSON object per file, held in memory once per
// file and shared by every window, so that one window's change is what the next reader in another
// window sees. A save writes the whole object crash-safely (a temporary file renamed over it).

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::services {

class KeyValueStores {
public:
    // The value under `key` in the store of `file`, null when there is none. The file is read at
    // the first use of its store; a missing file is an empty store, a damaged one too (a warning
    // is logged and the next save replaces it).
    nlohmann::json get(const std::filesystem::path& file, const std::string& key);
    void set(const std::filesystem::path& file, const std::string& key, nlohmann::json value);
    commands::TextResult<void> save(const std::filesystem::path& file);

private:
    struct Store {
        std::mutex mutex;
        nlohmann::json values = nlohmann::json::object();
    };
    Store& store(const std::filesystem::path& file);

    std::mutex mutex_;
    std::map<std::filesystem::path, std::unique_ptr<Store>> stores_;
};

}  // namespace tembrivol::services
