#include "object/tree_text.hpp"

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "utils/lines.hpp"

namespace karvo::tree_text {
namespace {

constexpr std::string_view kTreeKind = "tree";
constexpr std::string_view kBlobKind = "blob";

// A line as the writer writes it: "tree" or "blob", a space, 64 lower-case hex digits, a space.
// Then the kind and the id end where the general reading would end them, since no hex digit is
// white space; any other line is read the general way.
bool split_written_line(std::string_view line, std::string_view& kind, std::string_view& id, std::string_view& name) {
    constexpr std::size_t kKind = 4, kId = 64;
    if (line.size() < kKind + 1 + kId + 1 || line[kKind] != ' ' || line[kKind + 1 + kId] != ' ') return false;
    kind = line.substr(0, kKind);
    if (kind != kTreeKind && kind != kBlobKind) return false;
    id = line.substr(kKind + 1, kId);
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    name = line.substr(kKind + 1 + kId + 1);
    return true;
}

}  // namespace

bool is_safe_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool is_storable_name(std::string_view name) {
    return is_safe_name(name) && !has_line_break(name) && text::is_valid_utf8(name);
}

Result<std::string> build(std::span<const ObjectRecord* const> subfolders, std::span<const ObjectRecord* const> files) {
    const std::size_t entry_count = subfolders.size() + files.size();
    std::string out;
    std::size_t written = 0;
    auto add = [&](std::string_view kind, const ObjectRecord& record) -> Status {
        if (!record.hash) return {};
        if (!is_storable_name(record.name)) return fail(ErrorCase::InvalidTreePath);
        out.append(kind);
        out += ' ';
        out.append(*record.hash);
        out += ' ';
        out.append(record.name);
        ++written;
        // Counting every entry, written or not, is what makes a folder with an unhashed entry end
        // in a line feed; stored ids depend on it.
        if (written < entry_count) out += '\n';
        return {};
    };
    for (const ObjectRecord* record : subfolders) {
        if (auto s = add(kTreeKind, *record); !s) return pass_error(s);
    }
    for (const ObjectRecord* record : files) {
        if (auto s = add(kBlobKind, *record); !s) return pass_error(s);
    }
    return out;
}

Result<TreeEntries> parse(std::string_view text) {
    TreeEntries entries;
    // Room for the records is taken once: grown record by record, a folder of a hundred files
    // leaves several smaller copies behind, fresh memory touched for nothing. A line whose kind is
    // neither only takes room it does not use.
    std::size_t trees = 0, blobs = 0;
    for_each_line(text, [&](std::string_view line) {
        trees += line.starts_with(kTreeKind) ? 1 : 0;
        blobs += line.starts_with(kBlobKind) ? 1 : 0;
    });
    entries.trees.reserve(trees);
    entries.blobs.reserve(blobs);
    bool malformed = false;
    for_each_line(text, [&](std::string_view line) {
        if (malformed) return;
        std::string_view kind, id, name;
        if (!split_written_line(line, kind, id, name)) {
            const auto first = utf8::find_white_space(line);
            if (!first) {
                malformed = true;
                return;
            }
            kind = line.substr(0, first->position);
            const std::string_view remainder = line.substr(first->position + first->length);
            const auto second = utf8::find_white_space(remainder);
            if (remainder.empty() || !second) {
                malformed = true;
                return;
            }
            id = remainder.substr(0, second->position);
            name = remainder.substr(second->position + second->length);
        }
        if (!is_safe_name(name)) {
            malformed = true;
            return;
        }
        if (kind == kTreeKind) {
            entries.trees.push_back(ObjectRecord{std::string(name), std::string(id)});
        } else if (kind == kBlobKind) {
            entries.blobs.push_back(ObjectRecord{std::string(name), std::string(id)});
        }
    });
    if (malformed) return fail(ErrorCase::FailedToParseObjectRecord);
    return entries;
}

}  // namespace karvo::tree_text
