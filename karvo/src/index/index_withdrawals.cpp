#include "index/index_withdrawals.hpp"

#include <unistd.h>

#include <cerrno>

#include "karvo/atomic_file.hpp"
#include "karvo/paths.hpp"
#include "utils/read_file.hpp"

namespace karvo::index_withdrawals {

Result<PathSet> read(const Repository& repo) {
    auto bytes = read_file_bytes(paths::index_withdrawals_path(repo));
    if (!bytes) {
        const IoError* io = bytes.error().io_source();
        if (io != nullptr && io->code == ENOENT) return PathSet{};
        return fail(bytes.error());
    }
    PathSet withdrawn;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        withdrawn.emplace(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return withdrawn;
}

Status add(const Repository& repo, const PathSet& relative_paths) {
    auto recorded = read(repo);
    if (!recorded) {
        // What an earlier switch withdrew is unknown, so no entry can be trusted: the index goes
        // (every file is hashed until the switch writes a new one), and with it the need for the
        // old record, which the new one replaces.
        if (::unlink(paths::index_path(repo).c_str()) != 0 && errno != ENOENT) return fail_io(errno);
        recorded = PathSet{};
    }
    recorded->insert(relative_paths.begin(), relative_paths.end());
    std::string text;
    for (const TreePath& path : *recorded) {
        text += path;
        text += '\0';
    }
    return write_file_atomically(paths::index_withdrawals_path(repo), text, paths::metadata_temp_dir(repo));
}

Status remove(const Repository& repo) {
    if (::unlink(paths::index_withdrawals_path(repo).c_str()) != 0 && errno != ENOENT) return fail_io(errno);
    return {};
}

void apply(std::vector<Entry>& entries, PathSet withdrawn) {
    if (withdrawn.empty()) return;
    PathSet known;
    for (Entry& entry : entries) {
        if (entry.is_dir || !withdrawn.contains(entry.path)) continue;
        entry.status = DiffStatus::Modified;
        known.insert(entry.path);
    }
    for (const TreePath& path : known) withdrawn.erase(path);
    // A path the index did not know gets an entry too: whatever the file holds when the switch
    // stopped, its content decides, not the mere absence of an id.
    for (const TreePath& path : withdrawn) {
        Entry entry;
        entry.path = path;
        entry.status = DiffStatus::Modified;
        entries.push_back(std::move(entry));
    }
}

}  // namespace karvo::index_withdrawals
