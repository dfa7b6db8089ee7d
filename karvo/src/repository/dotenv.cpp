/*
 * Finds the nearest ".env", parses it line by line and adds the results to the process
 * environment. load_nearest drives this: find_nearest walks up the folders, parse cuts the text
 * into lines, and parse_line splits each into a name and a value that parse_value decodes. A value
 * that cannot be decoded comes back as an empty optional, makes its line Malformed and so ends the
 * parse, keeping the assignments gathered before it.
 */
#include "repository/dotenv.hpp"

#include <sys/stat.h>

#include <system_error>

#include "base/env.hpp"
#include "base/text.hpp"
#include "utils/read_file.hpp"

namespace karvo::dotenv {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Digits and dots are allowed after the first character only: "A.1" is a name, "1A" is not.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '.'; }

std::string_view skip_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_blanks_right(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// After a closing quote only blanks and a comment may follow.
bool only_comment_left(std::string_view rest) {
    rest = skip_blanks(rest);
    return rest.empty() || rest.front() == '#';
}

enum class LineKind { Skip, Assignment, Malformed };

struct ParsedLine {
    // Malformed is the default so that a bare "return {}" in parse_line rejects the line.
    LineKind kind = LineKind::Malformed;
    Assignment assignment;
};

std::optional<std::string> parse_double_quoted(std::string_view s) {
    // `s` starts after the opening quote.
    std::string value;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            if (!only_comment_left(s.substr(i + 1))) return std::nullopt;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // Steps onto the escaped character; a backslash that ends the line has none and spoils the
        // value.
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case '\\':
            case '"':
            case '\'':
            case '$': value += s[i]; break;
            // An unknown escape such as \x rejects the line instead of being kept as written.
            default: return std::nullopt;
        }
    }
    return std::nullopt;  // no closing quote on this line
}

std::optional<std::string> parse_value(std::string_view s) {
    // "NAME=" is a valid assignment of an empty value, not a malformed line.
    if (s.empty()) return std::string();
    if (s.front() == '\'') {
        // The next single quote always closes the value, as a backslash has no meaning here. For
        // 'a b' the closing quote is at 4, so three characters are taken from position 1.
        const auto close = s.find('\'', 1);
        if (close == std::string_view::npos || !only_comment_left(s.substr(close + 1))) return std::nullopt;
        return std::string(s.substr(1, close - 1));
    }
    if (s.front() == '"') return parse_double_quoted(s.substr(1));
    // A bare value ends at a "#" that follows a blank; a "#" inside a word belongs to the value.
    std::size_t end = s.size();
    // Starts at 1 because it looks at the character before. In "a#b #c" the "#" at 1 follows a
    // letter and stays, the one at 4 follows a blank and ends the value, giving "a#b".
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '#' && is_blank(s[i - 1])) {
            end = i;
            break;
        }
    }
    // The loop never tests position 0, so a value that is nothing but a comment is emptied here.
    if (s.front() == '#') end = 0;
    return std::string(trim_blanks_right(s.substr(0, end)));
}

ParsedLine parse_line(std::string_view line) {
    // Lines are cut at "\n", so a file with "\r\n" endings leaves a "\r" that would otherwise join
    // a bare value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos || !text::is_valid_utf8(line)) return {};
    line = skip_blanks(line);
    if (line.empty() || line.front() == '#') return {LineKind::Skip, {}};
    // "export" is a prefix only when a blank follows, so "export=1" and "exported=1" assign to
    // variables of those names. Nothing may be left after the prefix, hence the second test for an
    // empty line below.
    if (line.starts_with("export") && line.size() > 6 && is_blank(line[6])) line = skip_blanks(line.substr(6));

    std::size_t name_end = 0;
    if (line.empty() || !is_name_start(line.front())) return {};
    while (name_end < line.size() && is_name_char(line[name_end])) ++name_end;
    const std::string_view name = line.substr(0, name_end);
    std::string_view rest = skip_blanks(line.substr(name_end));
    if (rest.empty() || rest.front() != '=') return {};
    auto value = parse_value(skip_blanks(rest.substr(1)));
    if (!value) return {};
    return {LineKind::Assignment, {std::string(name), std::move(*value)}};
}

}  // namespace

std::vector<Assignment> parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Assignment> assignments;
    while (!text.empty()) {
        const auto line_end = text.find('\n');
        const std::string_view line = text.substr(0, line_end);
        // The last line may lack a line feed; emptying the text then ends the loop.
        text = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
        ParsedLine parsed = parse_line(line);
        if (parsed.kind == LineKind::Malformed) break;
        if (parsed.kind == LineKind::Assignment) assignments.push_back(std::move(parsed.assignment));
    }
    return assignments;
}

std::optional<std::filesystem::path> find_nearest(const std::filesystem::path& start) {
    std::filesystem::path folder = start;
    for (;;) {
        const std::filesystem::path candidate = folder / ".env";
        struct ::stat st {};
        // stat follows links, so a link to a regular file counts, while a folder named ".env" is
        // passed over and the search goes on upwards.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
        std::filesystem::path parent = folder.parent_path();
        // The root is its own parent, and a relative path runs out into an empty one; either ends
        // the walk.
        if (parent.empty() || parent == folder) return std::nullopt;
        folder = std::move(parent);
    }
}

void load_nearest() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return;
    const auto file = find_nearest(cwd);
    if (!file) return;
    // Read as raw bytes because parse_line checks the encoding per line: a bad byte then costs
    // only its line and those after it.
    const auto text = read_file_bytes(*file);
    if (!text) return;
    // If a name occurs twice, its first line wins, since the second finds the variable set.
    for (const auto& [name, value] : parse(*text)) env::set_if_unset(name, value);
}

}  // namespace karvo::dotenv
