/*
 * Sets up a repository in a temporary folder and describes work directories as maps that can be
 * compared directly. folder_snapshot reads the disk and commit_snapshot reads a commit's stored
 * objects; both use paths relative to the work directory and "<dir>" for folders, so equal maps
 * mean the commit matches the disk. In TestRepository, scratch_ is declared before vars_, so the
 * environment is restored before the folder is removed.
 */
#include "support/test_repository.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "karvo/commit_tree.hpp"
#include "karvo/migration.hpp"
#include "karvo/object_store.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/tree.hpp"

namespace karvo::test {

TestRepository::TestRepository() {
    // Set before open_repository, so that the scratch path is already in place when the library
    // first runs.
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

// A folder goes with its contents, and a path that does not exist is no error.
void TestRepository::remove(std::string_view relative) const { std::filesystem::remove_all(repo_.workdir / relative); }

std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> snapshot;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        // Works on the text alone: root "/t/p" and entry "/t/p/a/b.txt" give "a/b.txt".
        const auto relative = it->path().lexically_relative(root).string();
        // Only the entry directly below the root matches; "sub/.karvo" would stay in the snapshot.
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

std::map<std::string, std::string> commit_snapshot(const TestRepository& t, const std::string& commit_id) {
    std::map<std::string, std::string> recorded;
    const auto tree = read_commit_tree(t.repo(), commit_id);
    EXPECT_TRUE(tree) << commit_id << ": " << tree.error().diagnostic();
    // EXPECT_TRUE records the failure but does not leave the function, so the result must be
    // tested again before use.
    if (!tree) return recorded;
    const auto objects = paths::objects_dir(t.repo());
    const auto relative = [&](const std::string& path) {
        return std::filesystem::path(path).lexically_relative(t.workdir()).string();
    };
    for (const auto& [path, record] : tree->trees) {
        // The tree map includes the work directory itself, which would appear as "." here and has
        // no counterpart in folder_snapshot.
        if (path != t.workdir().string()) recorded[relative(path)] = "<dir>";
    }
    for (const auto& [path, record] : tree->blobs) {
        const auto bytes = read_object(*object_path(objects, *record.hash), *record.hash, kBlob);
        EXPECT_TRUE(bytes) << path << ": " << bytes.error().diagnostic();
        if (bytes) recorded[relative(path)] = *bytes;
    }
    return recorded;
}

}  // namespace karvo::test
