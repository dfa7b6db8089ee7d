#pragma once
// A repository initialised the way the application initialises one (open with creation, then the
// legacy migration that writes the first index), in a temporary folder with its own config file.

#include <filesystem>
#include <map>
#include <string>

#include "karvo/repository.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace karvo::test {

class TestRepository {
public:
    TestRepository();

    const Repository& repo() const { return repo_; }
    const std::filesystem::path& workdir() const { return repo_.workdir; }
    std::filesystem::path operator/(std::string_view relative) const { return repo_.workdir / relative; }
    // The full-path key of a path below the work directory, as folder maps key it.
    std::string key(std::string_view relative) const;

    void write(std::string_view relative, std::string_view contents) const;
    void remove(std::string_view relative) const;

private:
    TempDir scratch_;
    ScopedEnv vars_;
    Repository repo_;
};

// Every regular file below `root` (the metadata folder left out) with its bytes, and every folder
// as an entry with the value "<dir>": the user-visible state of a work directory.
std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root);

// The work directory a commit's tree describes, in folder_snapshot's form: every folder but the
// root, and every file with its bytes read back through its checked object. A tree or object that
// cannot be read fails the calling test and is left out.
std::map<std::string, std::string> commit_snapshot(const TestRepository& t, const std::string& commit_id);

}  // namespace karvo::test
