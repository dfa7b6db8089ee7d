/*
 * Turns a JSON object into the bytes of one file and back. Loading folds a missing file, a read
 * error and unusable content into the same empty result, so a caller cannot tell them apart.
 * Saving builds the complete text in memory first, so a text that cannot be serialised fails
 * before the disk is touched.
 */
#include "commands/store_file.hpp"

#include <fstream>
#include <sstream>

#include "karvo/atomic_file.hpp"

namespace tembrivol::commands {

std::optional<nlohmann::json> load_store_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    auto parsed = nlohmann::json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    // A parse that fails with exceptions off yields a discarded value, which is no object either,
    // so this one test covers bad syntax and an empty file as well as arrays and scalars.
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

TextResult<void> save_store_file(const std::filesystem::path& file, const nlohmann::json& object, StoreFileForm form) {
    std::string text;
    try {
        text = object.dump(form.indent, ' ', false,
                           form.replace_invalid_utf8 ? nlohmann::json::error_handler_t::replace
                                                     : nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {  // a text that is not UTF-8
        return fail_text(e.what());
    }
    // A bare name such as "a.json" has no parent path, so the current folder is named instead.
    const auto parent = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (auto written = karvo::write_file_atomically(file, text, parent); !written) {
        return fail_text(os_error_text(written.error()));
    }
    return {};
}

}  // namespace tembrivol::commands
