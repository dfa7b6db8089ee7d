#include "support/test_repository.hpp"

#include <stdexcept>

#include "karvo/migration.hpp"
#include "karvo/open.hpp"
#include "karvo/tree.hpp"

namespace karvo::test {

TestRepository::TestRepository() {
    vars_.set(kConfigPathVariable, (scratch_ / "config" / "config.toml").string());
    std::filesystem::create_directories(scratch_ / "project");
    auto opened = open_repository(scratch_ / "project", true);
    if (!opened) throw std::runtime_error("cannot initialise: " + opened.error().diagnostic());
    repo_ = std::move(*opened);
    // A new repository has no legacy head, so only the index step of the migration applies.
    if (auto migrated = migrate_index(repo_); !migrated) {
        throw std::runtime_error("cannot migrate: " + migrated.error().diagnostic());
    }
}

std::string TestRepository::key(std::string_view relative) const {
    return tree_child_path(repo_.workdir.native(), relative);
}

void TestRepository::write(std::string_view relative, std::string_view contents) const {
    write_file(repo_.workdir / relative, contents);
}

void TestRepository::remove(std::string_view relative) const { std::filesystem::remove_all(repo_.workdir / relative); }

std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> snapshot;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto relative = std::filesystem::relative(it->path(), root).string();
        if (relative == ".karvo") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            snapshot[relative] = "<dir>";
        else if (it->is_regular_file())
            snapshot[relative] = read_file(it->path());
    }
    return snapshot;
}

}  // namespace karvo::test
