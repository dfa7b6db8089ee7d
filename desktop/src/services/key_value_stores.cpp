/*
 * Serves reads and changes of store files from one JSON object per file in memory. store() finds
 * or loads that object; set() changes it in memory only, and save() is what brings it to the disk.
 * One lock guards the map of stores, and each store has its own for its values.
 */
#include "services/key_value_stores.hpp"

#include "base/logging.hpp"
#include "base/text.hpp"
#include "commands/store_file.hpp"

namespace tembrivol::services {
namespace {

constexpr const char* kTarget = "tembrivol::services::store";

nlohmann::json load(const std::filesystem::path& file) {
    if (auto values = commands::load_store_file(file)) return std::move(*values);
    std::error_code ec;
    // A missing file passes silently; only one that exists but did not load is reported.
    if (std::filesystem::exists(file, ec)) {
        KARVO_WARN(kTarget, "store file {} is not a JSON object; starting empty", karvo::text::quoted(file.string()));
    }
    return nlohmann::json::object();
}

}  // namespace

KeyValueStores::Store& KeyValueStores::store(const std::filesystem::path& file) {
    // Held during the load too, so two callers cannot load one file twice. The returned reference
    // outlasts the lock because stores live on the heap and are not erased.
    std::lock_guard lock(mutex_);
    auto& slot = stores_[file];
    if (!slot) {
        slot = std::make_unique<Store>();
        slot->values = load(file);
    }
    return *slot;
}

nlohmann::json KeyValueStores::get(const std::filesystem::path& file, const std::string& key) {
    Store& s = store(file);
    std::lock_guard lock(s.mutex);
    const auto found = s.values.find(key);
    return found == s.values.end() ? nlohmann::json() : *found;
}

void KeyValueStores::set(const std::filesystem::path& file, const std::string& key, nlohmann::json value) {
    Store& s = store(file);
    std::lock_guard lock(s.mutex);
    s.values[key] = std::move(value);
}

commands::TextResult<void> KeyValueStores::save(const std::filesystem::path& file) {
    Store& s = store(file);
    nlohmann::json values;
    {
        // Copied under the lock and written after it, so readers need not wait for the disk.
        std::lock_guard lock(s.mutex);
        values = s.values;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return commands::save_store_file(file, values, commands::kPageStoreForm);
}

}  // namespace tembrivol::services
