#include "switch/index_withdrawal.hpp"

#include "karvo/index.hpp"
#include "utils/path_text.hpp"

namespace karvo::switching {

Status withdraw_index_entries(const Repository& repo, const SwitchPlan& plan) {
    PathSet touched;
    const std::string_view workdir = repo.workdir.native();
    for (const auto* paths : {&plan.removals, &plan.writes}) {
        for (const auto& path : *paths) {
            if (auto below = path_text::strip_prefix(path, workdir)) touched.insert(TreePath(*below));
        }
    }
    if (touched.empty()) return {};
    auto index = read_index_file(repo);
    // An index that cannot be read vouches for nothing: the scan drops it and hashes every file,
    // and the switch writes a new one at its end.
    if (!index) return {};
    for (Entry& entry : index->entries) {
        if (entry.is_dir || !touched.contains(entry.path)) continue;
        entry.status = DiffStatus::Modified;
        touched.erase(entry.path);
    }
    // A path the index did not know gets an entry too: whatever the file holds when the switch
    // stops, its content decides, not the mere absence of an id.
    for (const auto& path : touched) {
        Entry entry;
        entry.path = path;
        entry.status = DiffStatus::Modified;
        index->entries.push_back(std::move(entry));
    }
    return write_index_file(repo, *index);
}

}  // namespace karvo::switching
