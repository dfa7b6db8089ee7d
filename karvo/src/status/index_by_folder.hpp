#pragma once
// The index file read for a walk that lists one folder at a time: its entries grouped by the folder
// that holds them and kept in name order there, so that each folder finds its group once and each
// listed file is matched by name within it, never by a lookup of its full path in the whole index.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "index/index_reader.hpp"
#include "utils/large_buffer.hpp"

namespace karvo {

// A whole file read into memory of its own (see LargeBuffer): the index holds about 200 bytes per
// file of the tree, and taking it in ordinary fresh pages cost a fifth of a clean tree's check.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path);
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    bool read() const { return read_; }
    std::string_view text() const { return text_; }
    // Of the file that was read, even when another has been renamed over it since.
    std::int64_t modification_second() const { return modification_second_; }

private:
    std::int64_t modification_second_ = 0;
    LargeBuffer buffer_;
    std::string_view text_;
    bool read_ = false;
};

// The hash that names are ordered by here; a walk that hashes a listed name once can use it for
// other lookups by name as well.
std::uint64_t name_hash(std::string_view name);

// One index entry by the last part of its path and that name's hash.
struct NamedEntry {
    std::uint64_t hash;
    std::string_view name;
    const EntryView* entry;
};

// The entries of one folder in the order of their names' hashes: a lookup compares numbers held
// side by side and reads the index text only for the name it finds. Of two entries of the same
// path the later in the file comes last.
class FolderEntries {
public:
    FolderEntries() = default;
    explicit FolderEntries(std::span<const NamedEntry> entries) : entries_(entries) {}

    // The entry of the folder's child `name`, the later one where the index holds the path twice
    // (as a lookup map filled in file order keeps it), or null. `hash` is name_hash(name).
    const EntryView* find(std::string_view name, std::uint64_t hash) const;

private:
    std::span<const NamedEntry> entries_;
};

// Only an index in the form the library writes it is read; `valid` is false for any other text,
// which is the full status's to read and report. Built in place and never moved: the entries view
// the text kept here.
class IndexByFolder {
public:
    explicit IndexByFolder(const std::filesystem::path& path);
    IndexByFolder(const IndexByFolder&) = delete;
    IndexByFolder& operator=(const IndexByFolder&) = delete;

    bool valid() const { return valid_; }
    std::int64_t modification_second() const { return file_.modification_second(); }

    // The entries directly in the folder `relative` ("" is the work directory, others are joined
    // with "/"). Safe to call from several threads at once.
    FolderEntries folder(std::string_view relative) const;

private:
    bool group(const std::vector<std::span<const EntryView>>& pieces);

    FileBytes file_;
    bool valid_ = false;
    IndexViewPieces entries_;
    // The entries in groups by folder, in memory of their own as the entries are.
    LargeBuffer by_folder_storage_;
    std::span<NamedEntry> by_folder_;
    // A folder's relative path with its hash, made once where the entries are split.
    struct FolderKey {
        std::string_view path;
        std::uint64_t hash;
        bool operator==(const FolderKey& other) const { return path == other.path; }
    };
    struct FolderKeyHash {
        std::size_t operator()(const FolderKey& key) const { return key.hash; }
    };
    // Each folder's range of `by_folder_`: first place and count.
    absl::flat_hash_map<FolderKey, std::pair<std::uint32_t, std::uint32_t>, FolderKeyHash> folders_;
};

}  // namespace karvo
