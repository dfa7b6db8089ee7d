#pragma once
// Key-value store files: one JSON object per file. The application's own files (log settings) are
// written compact; the page's stores indented, with text that is not UTF-8 replaced, since a page
// may store anything.

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// The file's object; nullopt when the file is missing, unreadable or holds no JSON object.
std::optional<nlohmann::json> load_store_file(const std::filesystem::path& file);

struct StoreFileForm {
    int indent = -1;                    // compact
    bool replace_invalid_utf8 = false;  // else such a text fails the save
};
inline constexpr StoreFileForm kPageStoreForm{.indent = 2, .replace_invalid_utf8 = true};

// Writes the object as the whole file, crash-safely (the temporary file goes beside it).
TextResult<void> save_store_file(const std::filesystem::path& file, const nlohmann::json& object,
                                 StoreFileForm form = {});

}  // namespace tembrivol::commands
