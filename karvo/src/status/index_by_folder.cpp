#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <limits>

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
    capacity_ = static_cast<std::size_t>(st.st_size) + 1;
    modification_second_ = st.st_mtim.tv_sec;
    void* data = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data == MAP_FAILED) return;
    data_ = static_cast<char*>(data);
    std::size_t length = 0;
    while (length < capacity_) {
        const ssize_t n = ::read(file->get(), data_ + length, capacity_ - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) {
            text_ = std::string_view(data_, length);
            read_ = true;
            return;
        }
        length += static_cast<std::size_t>(n);
    }
}

FileBytes::~FileBytes() {
    if (data_ != nullptr) ::munmap(data_, capacity_);
}

namespace {

constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

// The folder and last name of an index path. False for a path that no listed file has: an empty
// name, or a "/" in front (a child of the work directory has no folder part at all).
bool split_path(std::string_view path, std::string_view& folder, std::string_view& name) {
    const auto slash = path.rfind('/');
    if (slash == 0) return false;
    folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return !name.empty();
}

std::uint64_t name_hash(std::string_view name) { return absl::Hash<std::string_view>{}(name); }

}  // namespace

const EntryView* FolderEntries::find(std::string_view name) const {
    const std::uint64_t hash = name_hash(name);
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
    pieces_ = std::move(*pieces);
    valid_ = group(pieces_);
}

bool IndexByFolder::group(const std::vector<std::vector<EntryView>>& pieces) {
    std::size_t count = 0;
    for (const auto& piece : pieces) count += piece.size();
    if (count >= kNoFolder) return false;

    // A counting sort by folder that keeps file order within each: the folder of every entry is
    // looked up once here, in file order, while the text is read front to back.
    std::vector<std::uint32_t> folder_of;
    folder_of.reserve(count);
    std::vector<std::uint32_t> sizes;
    std::string_view folder, name;
    for (const auto& piece : pieces) {
        for (const EntryView& entry : piece) {
            if (!split_path(entry.path, folder, name)) {
                folder_of.push_back(kNoFolder);
                continue;
            }
            const auto [slot, added] =
                folders_.try_emplace(folder, static_cast<std::uint32_t>(sizes.size()), std::uint32_t{0});
            if (added) sizes.push_back(0);
            folder_of.push_back(slot->second.first);
            ++sizes[slot->second.first];
        }
    }
    std::vector<std::uint32_t> starts(sizes.size());
    std::uint32_t placed = 0;
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        starts[f] = placed;
        placed += sizes[f];
    }
    for (auto& [key, range] : folders_) range = {starts[range.first], sizes[range.first]};

    by_folder_.resize(placed);
    std::vector<std::uint32_t> next = starts;
    std::size_t i = 0;
    for (const auto& piece : pieces) {
        for (const EntryView& entry : piece) {
            const std::uint32_t f = folder_of[i++];
            if (f == kNoFolder) continue;
            split_path(entry.path, folder, name);
            by_folder_[next[f]++] = NamedEntry{0, name, &entry};
        }
    }
    oneapi::tbb::parallel_for(std::size_t{0}, sizes.size(), [&](std::size_t f) {
        const auto first = by_folder_.begin() + starts[f];
        const auto last = first + sizes[f];
        for (auto it = first; it != last; ++it) it->hash = name_hash(it->name);
        std::stable_sort(first, last, [](const NamedEntry& a, const NamedEntry& b) { return a.hash < b.hash; });
    });
    return true;
}

FolderEntries IndexByFolder::folder(std::string_view relative) const {
    const auto found = folders_.find(relative);
    if (found == folders_.end()) return FolderEntries();
    return FolderEntries(std::span<const NamedEntry>(by_folder_).subspan(found->second.first, found->second.second));
}

}  // namespace karvo
