#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>

#include "base/utf8.hpp"
#include "ignore/rule_file.hpp"
#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"
#include "utils/path_text.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {

bool any_matches(const std::vector<GlobPattern>& patterns, std::u32string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const GlobPattern& pattern) { return pattern.matches(text); });
}

DiffStatus& status_of(DiffStatus& status) { return status; }
DiffStatus& status_of(DiffEntry& entry) { return entry.status; }

template <typename Map, typename LoadRules, typename MarkUnchanged>
Map mark_ignored(const Repository& repo, Map map, LoadRules load_rules, MarkUnchanged mark_unchanged) {
    // The rules are read only and each entry is marked by the one task that owns it. An entry that
    // is Unchanged already stays so either way: in a clean tree no rule needs matching at all.
    std::vector<typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (auto& entry : map) {
        if (status_of(entry.second) != DiffStatus::Unchanged) entries.push_back(&entry);
    }
    if (entries.empty()) return map;
    const IgnoreRules rules = load_rules();
    oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, entries.size(), 512),
                              [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                                  for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                      if (is_ignored(repo, entries[i]->first, rules))
                                          mark_unchanged(entries[i]->second);
                                  }
                              });
    return map;
}

}  // namespace

IgnoreRules load_ignore_rules(const Repository& repo) { return load_ignore_rules(repo, find_ignore_files(repo)); }

IgnoreRules load_ignore_rules(const Repository& repo, std::vector<std::filesystem::path> files) {
    files.push_back(paths::ignore_file_path(repo));
    IgnoreRules rules;
    for (const auto& file : files) {
        auto text = read_file_utf8(file);
        if (!text) continue;
        rules.insert_or_assign(file.parent_path().native(), compile_ignore_rules(*text));
    }
    return rules;
}

bool is_ignored(const Repository& repo, std::string_view path, const IgnoreRules& rules) {
    // Joined as text, the way paths::metadata_dir joins it, into a buffer reused from call to call
    // like the decoding buffers below: this runs once per path of a whole tree.
    thread_local std::string metadata;
    path_text::join_into(metadata, repo.workdir.native(), paths::kMetadataDir);
    if (path_text::equal(path, metadata)) return true;

    thread_local std::u32string name;
    thread_local std::u32string rest;
    const auto file_name = path_text::file_name(path);
    const bool name_usable = file_name && utf8::to_code_points(*file_name, name);
    for (const auto& [base, patterns] : rules) {
        const std::string_view effective_base =
            path_text::equal(base, metadata) ? std::string_view(repo.workdir.native()) : std::string_view(base);
        if (const auto below = path_text::strip_prefix(path, effective_base)) {
            if (utf8::to_code_points(*below, rest) && any_matches(patterns, rest)) return true;
        }
        // A rule of any file also matches by name anywhere in the work directory.
        if (name_usable && any_matches(patterns, name)) return true;
    }
    return false;
}

StatusMap filter_ignored(const Repository& repo, StatusMap statuses) {
    return mark_ignored(
        repo, std::move(statuses), [&repo] { return load_ignore_rules(repo); },
        [](DiffStatus& status) { status = DiffStatus::Unchanged; });
}

StatusMap filter_ignored(const Repository& repo, StatusMap statuses,
                         const std::vector<std::filesystem::path>& rule_files) {
    return mark_ignored(
        repo, std::move(statuses), [&] { return load_ignore_rules(repo, rule_files); },
        [](DiffStatus& status) { status = DiffStatus::Unchanged; });
}

DiffMap filter_ignored(const Repository& repo, DiffMap diffs) {
    return mark_ignored(
        repo, std::move(diffs), [&repo] { return load_ignore_rules(repo); },
        [](DiffEntry& entry) { entry.status = DiffStatus::Unchanged; });
}

}  // namespace karvo
