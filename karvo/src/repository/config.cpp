/*
 * Locates, reads and parses the configuration, creating it on first use. load_config chooses the
 * path, makes an empty file if none can be found there, then reads it and hands the text to
 * parse_config. A first run thus takes the same route as later ones, with empty text yielding the
 * default Config.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>
#include <cerrno>
#include <system_error>

#include "base/env.hpp"
#include "base/text.hpp"
#include "karvo/open.hpp"
#include "utils/file_io.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {

Result<std::filesystem::path> config_file_path() {
    // A value that is not valid UTF-8 is passed over as if the variable were unset, and the home
    // folder decides.
    if (auto named = env::get(kConfigPathVariable); named && text::is_valid_utf8(*named)) {
        return std::filesystem::path(*named);
    }
    const auto home = env::home_dir();
    if (!home) return fail(ErrorCase::ConfigFileNotFound);
    return std::filesystem::path(*home) / kHomeConfigPath;
}

// Creates the missing configuration file empty, with its folder. An existing file is never
// truncated, so a file written by someone else since we looked keeps its content.
Status create_empty_config(const std::filesystem::path& file) {
    // An empty path or a bare root such as "/" names no file that could be created.
    if (file.empty() || !file.has_relative_path()) return fail(ErrorCase::InvalidConfigFile);
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail_io(ec);
    }
    auto created = file_io::open_file(file, O_WRONLY | O_CREAT, 0644);
    if (!created) return pass_error(created);
    return created->close();
}

}  // namespace

Result<Config> parse_config(std::string_view text) {
    Config config;
    try {
        const toml::table table = toml::parse(text);
        // A missing key keeps the default and other keys are ignored, but a value of another type,
        // such as log_dir = 5, rejects the whole file.
        if (const toml::node* log_dir = table.get("log_dir")) {
            const auto* value = log_dir->as_string();
            if (value == nullptr) return fail(ErrorCase::InvalidConfigFile);
            config.log_dir = std::filesystem::path(value->get());
        }
    } catch (const toml::parse_error&) {
        return fail(ErrorCase::InvalidConfigFile);
    }
    return config;
}

Result<Config> load_config() {
    auto file = config_file_path();
    if (!file) return fail(file.error());
    struct ::stat st {};
    // Any failure of stat leads here, not just a missing file; the creation then succeeds or
    // supplies the error to report.
    if (::stat(file->c_str(), &st) != 0) {
        if (auto created = create_empty_config(*file); !created) return fail(created.error());
    }
    auto text = read_file_utf8(*file);
    if (!text) return fail(text.error());
    return parse_config(*text);
}

}  // namespace karvo
