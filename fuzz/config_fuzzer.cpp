// Configuration TOML: any text gives a configuration or InvalidConfigFile, never an exception; a
// "log_dir" read is the string the file holds.

#include <string>

#include <fmt/format.h>

#include "fuzz_check.hpp"
#include "karvo/open.hpp"

using namespace karvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto config = parse_config(text);
    if (!config) {
        FUZZ_CHECK(config.error().error_case() == ErrorCase::InvalidConfigFile);
        return 0;
    }
    // The same directory, written as a basic string, reads back the same.
    if (config->log_dir) {
        std::string line = "log_dir = \"";
        for (unsigned char c : config->log_dir->native()) {
            if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f)
                line += fmt::format("\\u{:04X}", c);
            else
                line += static_cast<char>(c);
        }
        line += "\"\n";
        const auto reread = parse_config(line);
        FUZZ_CHECK(reread.has_value());
        FUZZ_CHECK(*reread == *config);
    }
    return 0;
}
