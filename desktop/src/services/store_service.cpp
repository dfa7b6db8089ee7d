/*
 * Answers the pages' reads, writes and saves of key-value files. Each call first has its path
 * resolved by the file scope, and only the resolved path reaches `stores_`; a successful "set" is
 * also announced to the windows. The service keeps references only, so the stores, the scope and
 * the window host must outlive it.
 */
#include "services/store_service.hpp"

#include "services/plugin_arguments.hpp"

namespace tembrivol::services {
namespace {

constexpr std::string_view kName = "store";

class StoreService final : public shell::PluginService {
public:
    StoreService(KeyValueStores& stores, const FileScope& scope, shell::WindowHost& windows)
        : stores_(stores), scope_(scope), windows_(windows) {}

    void call(shell::PluginCall call, std::unique_ptr<commands::Responder> responder) override {
        const auto path = text_argument(call.arguments, "path");
        if (!path) return responder->fail(bad_argument_text(kName, "path", "a text"));
        std::filesystem::path file(*path);
        if (file.is_relative()) file = scope_.app_data_dir() / file;
        // The joined path is resolved as well, so a relative path such as "../x" gets no exemption
        // from the scope's answer.
        const auto resolved = scope_.resolve(file);
        if (!resolved) return responder->fail(std::string(kName) + ": " + resolved.error());

        // Handled before the key is read, because saving concerns the whole file and takes no key.
        if (call.operation == "save") {
            const auto saved = stores_.save(*resolved);
            if (!saved) return responder->fail(std::string(kName) + ": " + saved.error());
            return responder->succeed(nullptr);
        }
        const auto key = text_argument(call.arguments, "key");
        if (!key) return responder->fail(bad_argument_text(kName, "key", "a text"));
        if (call.operation == "get") return responder->succeed(stores_.get(*resolved, *key));
        if (call.operation == "set") {
            // A missing "value" leaves this as JSON null, which is then stored and announced like
            // any other value.
            nlohmann::json value;
            if (call.arguments.contains("value")) value = call.arguments["value"];
            stores_.set(*resolved, *key, value);
            // The caller is answered before the event goes out. The event names the path as the
            // caller wrote it, not the resolved one, so a listener must compare it with that same
            // spelling. It is sent even if the value did not change.
            responder->succeed(nullptr);
            (void)windows_.emit_all(kStoreChangedEvent, {{"key", *key}, {"path", *path}, {"value", value}});
            return;
        }
        responder->fail(unknown_operation_text(kName, call.operation));
    }

private:
    KeyValueStores& stores_;
    const FileScope& scope_;
    shell::WindowHost& windows_;
};

}  // namespace

std::shared_ptr<shell::PluginService> make_store_service(KeyValueStores& stores, const FileScope& scope,
                                                         shell::WindowHost& windows) {
    return std::make_shared<StoreService>(stores, scope, windows);
}

}  // namespace tembrivol::services
