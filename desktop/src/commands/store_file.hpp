#pragma once
// Key-value store files of the application data folder: one JSON object per file, written compact.

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "commands/failure_text.hpp"

namespace tembrivol::commands {

// The file's object; nullopt when the file is missing, unreadable or holds no JSON object.
std::optional<nlohmann::json> load_store_file(const std::filesystem::path& file);

// Writes the object as the whole file, crash-safely (the temporary file goes beside it).
TextResult<void> save_store_file(const std::filesystem::path& file, const nlohmann::json& object);

}  // namespace tembrivol::commands
