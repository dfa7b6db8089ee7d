#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include <absl/hash/hash.h>

#include "status/index_by_folder.hpp"
#include "utils/file_io.hpp"

namespace karvo {

FileBytes::FileBytes(const std::filesystem::path& path) {
    auto file = file_io::open_file(path, O_RDONLY | O_CLOEXEC);
    struct ::stat st {};
    if (!file || ::fstat(file->get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // One byte more than the size taken: filling it means the file grew, and then the full reader
    // decides.
    const std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    modification_second_ = st.st_mtim.tv_sec;
    buffer_ = LargeBuffer(capacity);
    if (buffer_.data() == nullptr) return;
    std::size_t length = 0;
    while (length < capacity) {
        const ssize_t n = ::read(file->get(), buffer_.data() + length, capacity - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) {
            text_ = std::string_view(buffer_.data(), length);
            read_ = true;
            return;
        }
        length += static_cast<std::size_t>(n);
    }
}

namespace {

constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

std::uint64_t text_hash(std::string_view text) { return absl::Hash<std::string_view>{}(text); }

// An index path cut before its last name, with the hashes of both parts.
struct SplitPath {
    std::uint64_t folder_hash = 0;
    std::uint64_t name_hash = 0;
    std::uint32_t name_at = 0;  // one past the last "/", or 0 for a path without folder
    bool listable = false;      // false for a path no listed file has
};

// A path no listed file has is one with an empty name or a "/" in front (a child of the work
// directory has no folder part at all).
// The index lists a folder's files one after another: `previous` (the path before, and its split)
// spares hashing the same folder again.
SplitPath split_path(std::string_view path, std::string_view previous_folder, const SplitPath* previous) {
    SplitPath out;
    const void* slash = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
    const std::size_t name_at = slash == nullptr ? 0 : static_cast<const char*>(slash) - path.data() + 1;
    if (name_at == 1 || name_at == path.size()) return out;
    out.name_at = static_cast<std::uint32_t>(name_at);
    const std::string_view folder = path.substr(0, name_at == 0 ? 0 : name_at - 1);
    out.folder_hash = previous != nullptr && previous->listable && folder == previous_folder ? previous->folder_hash
                                                                                             : text_hash(folder);
    out.name_hash = text_hash(path.substr(name_at));
    out.listable = true;
    return out;
}

std::string_view folder_of(std::string_view path, const SplitPath& split) {
    return path.substr(0, split.name_at == 0 ? 0 : split.name_at - 1);
}

std::string_view name_of(std::string_view path, const SplitPath& split) { return path.substr(split.name_at); }

}  // namespace

std::uint64_t name_hash(std::string_view name) { return text_hash(name); }

const EntryView* FolderEntries::find(std::string_view name, std::uint64_t hash) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                               [](const NamedEntry& e, std::uint64_t h) { return e.hash < h; });
    // The last of equal names: grouping keeps file order among them.
    const EntryView* found = nullptr;
    for (; it != entries_.end() && it->hash == hash; ++it) {
        if (it->name == name) found = it->entry;
    }
    return found;
}

IndexByFolder::IndexByFolder(const std::filesystem::path& path) : file_(path) {
    if (!file_.read()) return;
    auto pieces = parse_canonical_index_pieces(file_.text());
    if (!pieces) return;
    entries_ = std::move(*pieces);
    valid_ = group(entries_.pieces);
}

bool IndexByFolder::group(const std::vector<std::span<const EntryView>>& pieces) {
    std::vector<std::size_t> piece_starts;
    std::size_t count = 0;
    for (const auto& piece : pieces) {
        piece_starts.push_back(count);
        count += piece.size();
    }
    if (count >= kNoFolder) return false;

    // Each path is cut and hashed on the pool, piece by piece, while its text is at hand.
    // In memory of their own, as the entries are: a megabyte or more for a large tree.
    const auto split_storage = LargeBuffer::for_objects<SplitPath>(count);
    if (split_storage.data() == nullptr) return false;
    SplitPath* const splits = split_storage.objects<SplitPath>();
    oneapi::tbb::parallel_for(std::size_t{0}, pieces.size(), [&](std::size_t p) {
        const SplitPath* previous = nullptr;
        std::string_view previous_folder;
        for (std::size_t i = 0; i < pieces[p].size(); ++i) {
            SplitPath& split =
                *new (&splits[piece_starts[p] + i]) SplitPath(split_path(pieces[p][i].path, previous_folder, previous));
            previous = &split;
            previous_folder = folder_of(pieces[p][i].path, split);
        }
    });

    // Then a counting sort by folder that keeps file order within each.
    std::vector<std::uint32_t> folder_ids(count, kNoFolder);
    std::vector<std::uint32_t> sizes;
    std::size_t i = 0;
    std::optional<FolderKey> last_folder;  // of the last listable entry, with its id in `last_id`
    std::uint32_t last_id = kNoFolder;
    for (const auto& piece : pieces) {
        for (const EntryView& entry : piece) {
            const SplitPath& split = splits[i];
            if (split.listable) {
                const FolderKey folder{folder_of(entry.path, split), split.folder_hash};
                if (!last_folder || last_folder->hash != folder.hash || !(*last_folder == folder)) {
                    const auto [slot, added] =
                        folders_.try_emplace(folder, static_cast<std::uint32_t>(sizes.size()), std::uint32_t{0});
                    if (added) sizes.push_back(0);
                    last_folder = folder;
                    last_id = slot->second.first;
                }
                folder_ids[i] = last_id;
                ++sizes[last_id];
            }
            ++i;
        }
    }
    std::vector<std::uint32_t> starts(sizes.size());
    std::uint32_t placed = 0;
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        starts[f] = placed;
        placed += sizes[f];
    }
    for (auto& [key, range] : folders_) range = {starts[range.first], sizes[range.first]};

    by_folder_storage_ = LargeBuffer::for_objects<NamedEntry>(placed);
    if (by_folder_storage_.data() == nullptr) return false;
    by_folder_ = std::span<NamedEntry>(by_folder_storage_.objects<NamedEntry>(), placed);
    std::vector<std::uint32_t> next = starts;
    i = 0;
    for (const auto& piece : pieces) {
        for (const EntryView& entry : piece) {
            const std::uint32_t f = folder_ids[i];
            const SplitPath& split = splits[i++];
            if (f == kNoFolder) continue;
            new (&by_folder_[next[f]++]) NamedEntry{split.name_hash, name_of(entry.path, split), &entry};
        }
    }
    oneapi::tbb::parallel_for(std::size_t{0}, sizes.size(), [&](std::size_t f) {
        const auto first = by_folder_.begin() + starts[f];
        std::stable_sort(first, first + sizes[f],
                         [](const NamedEntry& a, const NamedEntry& b) { return a.hash < b.hash; });
    });
    return true;
}

FolderEntries IndexByFolder::folder(std::string_view relative) const {
    const auto found = folders_.find(FolderKey{relative, text_hash(relative)});
    if (found == folders_.end()) return FolderEntries();
    return FolderEntries(std::span<const NamedEntry>(by_folder_).subspan(found->second.first, found->second.second));
}

}  // namespace karvo
