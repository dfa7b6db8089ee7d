// ".env" text: any bytes give the assignments up to the first malformed line. Every name is a
// variable name; every assignment, written as NAME="value" with escapes, reads back unchanged.

#include <cctype>
#include <string>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "repository/dotenv.hpp"

using namespace karvo;

namespace {

bool is_variable_name(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    }
    return true;
}

std::string double_quoted(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto assignments = dotenv::parse(fuzz::as_text(data, size));
    std::string written;
    for (const auto& [name, value] : assignments) {
        FUZZ_CHECK(is_variable_name(name));
        FUZZ_CHECK(text::is_valid_utf8(value));
        FUZZ_CHECK(value.find('\0') == std::string::npos);
        written += name + "=" + double_quoted(value) + "\n";
    }
    FUZZ_CHECK(dotenv::parse(written) == assignments);
    return 0;
}
