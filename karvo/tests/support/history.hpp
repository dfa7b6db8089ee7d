#pragma once
// Builds histories directly from the object store, without the commit operation: work-directory
// files stored as blobs and trees, commits with chosen parents and times, references by hand.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/repository.hpp"

namespace karvo::test {

// Path below the work directory ("dir/file.txt") -> content.
using Files = std::map<std::string, std::string>;

// A repository in `workdir` with its "objects" and "refs" folders and the default marks. The
// configuration file is not read, so no test touches the user's.
Repository make_repository(const std::filesystem::path& workdir);

// Makes the work directory hold exactly `files` (the metadata folder aside).
void put_files(const Repository& repo, const Files& files);

// Every regular file of the work directory but the metadata folder.
Files read_files(const Repository& repo);

// Stores the work directory's files and folders the way a commit does and writes a commit of them
// with `parents`; returns its hash.
std::string record_commit(const Repository& repo, const std::vector<std::string>& parents, const std::string& message,
                          std::int64_t millis);

// `put_files` then `record_commit`.
std::string commit_files(const Repository& repo, const Files& files, const std::vector<std::string>& parents,
                         const std::string& message, std::int64_t millis);

// The id a file of this content is stored under.
std::string blob_id(std::string_view content);

// The object file of an id in the repository's store.
std::filesystem::path object_file(const Repository& repo, std::string_view id);

}  // namespace karvo::test
