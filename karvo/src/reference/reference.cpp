/*
 * Turns a file below the refs folder into a Reference, and holds the name check and log forms that
 * go with it. parse_reference takes the target from the file's content, but the kind and name from
 * its path alone, compared name by name through path_names. is_safe_reference_name serves the
 * opposite direction, where update_reference and delete_reference build a path from a name.
 */
#include "karvo/reference.hpp"

#include <fmt/format.h>

#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/paths.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::reference";

// The path's names, without the empty and "." elements that separators and "./" produce.
std::vector<std::string> path_names(const std::filesystem::path& path) {
    std::vector<std::string> names;
    for (const auto& element : path) {
        const std::string& name = element.native();
        if (!name.empty() && name != ".") names.push_back(name);
    }
    return names;
}

}  // namespace

std::string_view ref_type_name(RefType type) {
    switch (type) {
        case RefType::LocalHead: return "LocalHead";
        case RefType::RemoteRef: return "RemoteRef";
        case RefType::Tag: return "Tag";
    }
    // Reached only by a value outside the three enumerators.
    return "LocalHead";
}

std::string diagnostic(const Reference& reference) {
    return fmt::format("Reference {{ name: {}, target: {}, ref_type: {} }}", text::quoted(reference.name),
                       text::quoted(reference.target), ref_type_name(reference.ref_type));
}

// Refuses names that, joined to a folder, could lead out of it or spell the same path in a second
// way: "a/b" passes, while "../a", "a//b" and "./a" do not.
bool is_safe_reference_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The "<=" is needed to see the empty component after a trailing slash: for "a/" start becomes
    // 2, equal to the size, and the name is refused. For "ab" start becomes 3 and the loop ends.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, slash - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = slash + 1;
    }
    return true;
}

Result<Reference> parse_reference(const std::filesystem::path& file, const std::filesystem::path& refs_dir) {
    auto content = read_file_utf8(file);
    if (!content) return pass_error(content);
    std::string target(text::trim(*content));

    const auto file_names = path_names(file);
    const auto refs_names = path_names(refs_dir);
    // The size test must come first, since std::equal would otherwise read past the end of a
    // shorter file_names. Comparing whole names keeps "refs-old" from counting as below "refs".
    const bool under_refs =
        file_names.size() >= refs_names.size() && std::equal(refs_names.begin(), refs_names.end(), file_names.begin());
    if (!under_refs) {
        KARVO_ERROR(kTarget, "strip_prefix error: StripPrefixError {{ path: {}, prefix: {} }}",
                    text::quoted(file.native()), text::quoted(refs_dir.native()));
        return fail(ErrorCase::FailedToParseReference);
    }
    // The kind folder, then at least one name below it: a file lying directly in "refs" (or named
    // like a kind folder) is no reference.
    const std::size_t kind_at = refs_names.size();
    if (file_names.size() < kind_at + 2) return fail(ErrorCase::FailedToParseReference);
    RefType type;
    const std::string& kind = file_names[kind_at];
    if (kind == paths::kLocalHeadsFolder)
        type = RefType::LocalHead;
    else if (kind == paths::kRemotesFolder)
        type = RefType::RemoteRef;
    else if (kind == paths::kTagsFolder)
        type = RefType::Tag;
    else
        return fail(ErrorCase::FailedToParseReference);

    // Nested folders become part of the name: below the kind folder, the path names "a" and "b"
    // give "a/b".
    std::string name;
    for (std::size_t i = kind_at + 1; i < file_names.size(); ++i) {
        if (i != kind_at + 1) name += '/';
        name += file_names[i];
    }
    // File names may hold arbitrary bytes, so the name needs its own check besides the one on the
    // content.
    if (!text::is_valid_utf8(name)) return fail(ErrorCase::FailedToParseReference);
    return Reference{std::move(name), std::move(target), type};
}

}  // namespace karvo
