#include "services/key_value_stores.hpp"

#include <fstream>

#include "karvo/atomic_file.hpp"
#include "karvo/logging.hpp"
#include "karvo/text.hpp"

namespace tembrivol::services {
namespace {

constexpr const char* kTarget = "tembrivol::services::store";

nlohmann::json load(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return nlohmann::json::object();
    auto values = nlohmann::json::parse(stream, nullptr, false);
    if (!values.is_object()) {
        KARVO_WARN(kTarget, "store file {} is not a JSON object; starting empty", karvo::text::quoted(file.string()));
        return nlohmann::json::object();
    }
    return values;
}

}  // namespace

KeyValueStores::Store& KeyValueStores::store(const std::filesystem::path& file) {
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

shell::ShellResult<void> KeyValueStores::save(const std::filesystem::path& file) {
    Store& s = store(file);
    std::string text;
    {
        std::lock_guard lock(s.mutex);
        text = s.values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto written = karvo::write_file_atomically(file, text, file.parent_path());
    if (!written) return shell::shell_error(written.error().diagnostic());
    return {};
}

}  // namespace tembrivol::services
